// Serves the page files the way the editor's resource provider names them, for tests that need no
// native side: paths below webui/ (and fixture folders), the longest tail of the request's path that names
// a file winning, the framework's page module and the font from the build tree's npm packages. Loopback only, port picked by the system.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { nodeModulesDir, webuiDir } from './modules.mjs';

const mimeTypes = {
    '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.mjs': 'text/javascript',
    '.json': 'application/json', '.woff2': 'font/woff2', '.svg': 'image/svg+xml', '.png': 'image/png',
};

const packagedFiles = {
    'index.js': path.join(nodeModulesDir, 'juce-framework-frontend-mirror', 'index.js'),
    'check_native_interop.js': path.join(nodeModulesDir, 'juce-framework-frontend-mirror', 'check_native_interop.js'),
    'InterVariable.woff2': path.join(nodeModulesDir, 'inter-ui', 'variable', 'InterVariable.woff2'),
};

/** Starts a server over `folders` (looked up in order, then webui/); answers { url, close }. */
export async function startStaticServer(folders = []) {
    const searchFolders = [...folders, webuiDir];
    const server = createServer(async (request, response) => {
        const parts = decodeURIComponent(new URL(request.url, 'http://x').pathname).split('/').filter(Boolean);
        const candidates = parts.some((part) => part.startsWith('.'))
            ? []
            : parts.flatMap((_, i) => {
                const tail = parts.slice(i).join('/');
                return [...searchFolders.map((folder) => path.join(folder, tail)), packagedFiles[tail]];
            }).filter(Boolean);
        for (const file of candidates) {
            try {
                const body = await readFile(file);
                response.writeHead(200, { 'Content-Type': mimeTypes[path.extname(file).toLowerCase()] ?? 'application/octet-stream' });
                response.end(body);
                return;
            } catch {
                // try the next folder
            }
        }
        response.writeHead(404);
        response.end();
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const { port } = server.address();
    return {
        url: `http://127.0.0.1:${port}/`,
        close: () => new Promise((resolve) => server.close(resolve)),
    };
}
