// The attribute by which the window shell lets an element move the window:
// "deep" for a whole subtree, "false" to keep an element out of it.
export const DRAG_REGION = { "data-drag-region": "deep" } as const;
export const NO_DRAG = { "data-drag-region": "false" } as const;
