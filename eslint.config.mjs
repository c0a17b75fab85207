// Lint rules for the page scripts (browser ES modules) and the browser tests (Node ES modules). The
// rule packages come from the build tree's npm install, like every other npm package of the project.
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = path.dirname(fileURLToPath(import.meta.url));
const buildDir = path.resolve(repoRoot, process.env.OLVANTO_BUILD_DIR ?? 'build');
const require = createRequire(path.join(buildDir, 'node', 'package.json'));
const js = require('@eslint/js');
const globals = require('globals');

export default [
    js.configs.recommended,
    {
        files: ['webui/**/*.js'],
        languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.browser } },
    },
    {
        // Stand-ins that fixture pages load as classic scripts before the page modules.
        files: ['tests/web/fixtures/**/*.js'],
        languageOptions: { ecmaVersion: 2022, sourceType: 'script', globals: { ...globals.browser } },
    },
    {
        // The web view fixture's and the relay test's pages are modules that import the framework's page
        // module.
        files: ['tests/web/fixtures/webview/**/*.js', 'tests/web/fixtures/relays/**/*.js'],
        languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.browser } },
    },
    {
        // The web view's bootstrap: a classic script put into every page it serves.
        files: ['platform/webview/**/*.js'],
        languageOptions: { ecmaVersion: 2022, sourceType: 'script', globals: { ...globals.browser } },
    },
    {
        files: ['tests/web/**/*.mjs', 'tools/screenshots/**/*.mjs', 'bench/**/*.mjs'],
        languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
    },
];
