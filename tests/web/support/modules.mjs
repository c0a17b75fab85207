// Where the build tree keeps the npm packages (scripts/install-node-deps.sh), and the ones the tests use.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const buildDir = path.resolve(repoRoot, process.env.OLVANTO_BUILD_DIR ?? 'build');
export const nodeModulesDir = path.join(buildDir, 'node', 'node_modules');
export const webuiDir = path.join(repoRoot, 'webui');
/** The product's version, which the build writes beside its other outputs from the project's one declaration. */
export const productVersion = readFileSync(path.join(buildDir, 'version.txt'), 'utf8').trim();
/** The plug-in's parameter table (IDs, kinds, ranges, defaults, relays), which the build writes from the C++ table. */
export const parameterTable = JSON.parse(readFileSync(path.join(buildDir, 'parameters.json'), 'utf8'));

const requireFromBuild = createRequire(path.join(buildDir, 'node', 'package.json'));
export const { chromium } = requireFromBuild('playwright-core');
