// Reads what assistive technology is told about a page: Chromium's accessibility tree through the
// DevTools protocol, found by role and accessible name as a screen reader user would find a control.

/** The accessibility nodes of `page` with `role` and the accessible name `name`, not ignored ones. */
export async function accessibleNodes(page, role, name) {
    const session = await page.context().newCDPSession(page);
    try {
        const { root } = await session.send('DOM.getDocument', { depth: 0 });
        const { nodes } = await session.send('Accessibility.queryAXTree', { nodeId: root.nodeId, role, accessibleName: name });
        return nodes.filter((node) => !node.ignored);
    } finally {
        await session.detach();
    }
}

/**
 * The one control with `role` and `name`: its name, value and states ({ name, value, checked, pressed,
 * expanded, valuetext, ... }, booleans as true or false). Throws unless exactly one matches.
 */
export async function accessibleControl(page, role, name) {
    const nodes = await accessibleNodes(page, role, name);
    if (nodes.length !== 1) throw new Error(`${nodes.length} accessible ${role} controls named "${name}"`);
    const [node] = nodes;
    const states = Object.fromEntries((node.properties ?? []).map((property) => {
        const { value } = property.value;
        return [property.name, value === 'true' ? true : value === 'false' ? false : value];
    }));
    return { ...states, name: node.name?.value ?? '', value: node.value?.value ?? null };
}

/**
 * For each element `selector` matches, in document order: its id (or its text) and the role and name
 * assistive technology is given, or null for one the tree leaves out (hidden).
 */
export async function accessibleNodesOf(page, selector) {
    const session = await page.context().newCDPSession(page);
    try {
        const { root } = await session.send('DOM.getDocument', { depth: 0 });
        const { nodeIds } = await session.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector });
        const found = [];
        for (const nodeId of nodeIds) {
            const { node } = await session.send('DOM.describeNode', { nodeId });
            const attributes = Object.fromEntries((node.attributes ?? []).reduce((pairs, item, index, list) =>
                (index % 2 === 0 ? [...pairs, [item, list[index + 1]]] : pairs), []));
            const { nodes } = await session.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false });
            const [ax] = nodes;
            found.push({
                element: attributes.id ? `#${attributes.id}` : `${node.localName}.${attributes.class ?? ''}`,
                accessible: ax && !ax.ignored ? { role: ax.role?.value, name: ax.name?.value ?? '' } : null,
            });
        }
        return found;
    } finally {
        await session.detach();
    }
}
