// Building and flattening the project and page trees without recursion, so a
// chain of any length cannot overflow the stack.

interface Branch<N> {
  depth: number;
  children: N[];
}

/** Grows nodes from the roots (depth 1) down through `childrenOf`. */
export function growTree<T, N extends Branch<N>>(
  roots: readonly T[],
  childrenOf: (item: T) => readonly T[],
  makeNode: (item: T, depth: number) => N,
): N[] {
  const tree = roots.map((root) => makeNode(root, 1));
  const pending = roots.map((root, i) => ({ item: root, node: tree[i] }));
  for (let next = pending.pop(); next; next = pending.pop()) {
    for (const child of childrenOf(next.item)) {
      const node = makeNode(child, next.node.depth + 1);
      next.node.children.push(node);
      pending.push({ item: child, node });
    }
  }
  return tree;
}

/** Pre-order rows; the children of a collapsed node are left out, the node stays. */
export function flattenTree<N extends Branch<N>, R>(
  tree: readonly N[],
  idOf: (node: N) => string,
  collapsed: ReadonlySet<string>,
  toRow: (node: N) => R,
): R[] {
  const rows: R[] = [];
  const pending = [...tree].reverse();
  for (let node = pending.pop(); node; node = pending.pop()) {
    rows.push(toRow(node));
    if (collapsed.has(idOf(node))) continue;
    for (let i = node.children.length - 1; i >= 0; i--) pending.push(node.children[i]);
  }
  return rows;
}

/** Ids of every item below the start, pre-order. */
export function descendantIds<T extends { id: string }>(
  startId: string,
  childrenOf: (id: string) => readonly T[],
): string[] {
  const ids: string[] = [];
  const pending = [...childrenOf(startId)].reverse();
  for (let item = pending.pop(); item; item = pending.pop()) {
    ids.push(item.id);
    const children = childrenOf(item.id);
    for (let i = children.length - 1; i >= 0; i--) pending.push(children[i]);
  }
  return ids;
}

/** 1 for an item without children, else 1 + the greatest height below. */
export function subtreeHeight<T extends { id: string }>(
  startId: string,
  childrenOf: (id: string) => readonly T[],
): number {
  let height = 1;
  const pending = childrenOf(startId).map((item) => ({ id: item.id, level: 2 }));
  for (let next = pending.pop(); next; next = pending.pop()) {
    height = Math.max(height, next.level);
    for (const child of childrenOf(next.id)) pending.push({ id: child.id, level: next.level + 1 });
  }
  return height;
}
