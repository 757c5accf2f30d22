// The manual order of sibling projects and pages. A move writes as few `order`
// values as it can: one between the new neighbours, or a renumbering of the
// whole list when no such value exists.
import { compareNames, compareText } from "./collation";
import type { Page, Project } from "./entities";

export const ORDER_STEP = 1000;

export interface Placeable {
  id: string;
  order: number | null;
}

function compareNumbers(a: number, b: number): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** Ordered first by `order` (ties by id); unordered ones by name, then id. */
export function compareProjectSiblings(a: Project, b: Project): number {
  if (a.order !== null && b.order !== null) {
    return compareNumbers(a.order, b.order) || compareText(a.id, b.id);
  }
  if (a.order !== null) return -1;
  if (b.order !== null) return 1;
  return compareNames(a.name, b.name) || compareText(a.id, b.id);
}

/** Ordered first by `order`; unordered ones and equal orders by creation, then id. */
export function comparePageSiblings(a: Page, b: Page): number {
  if (a.order !== null && b.order === null) return -1;
  if (a.order === null && b.order !== null) return 1;
  if (a.order !== null && b.order !== null && a.order !== b.order) {
    return compareNumbers(a.order, b.order);
  }
  return compareText(a.createdAt, b.createdAt) || compareText(a.id, b.id);
}

/**
 * The new `order` values, in the order in which to write them, that put the
 * moving item before `beforeId` (null: at the end). Empty when it is already
 * there. `siblings` are in sibling order and may hold the moving item.
 */
export function placeAmongSiblings(
  siblings: readonly Placeable[],
  movingId: string,
  beforeId: string | null,
  kind: "project" | "page",
): Map<string, number> {
  const others = siblings.filter((sibling) => sibling.id !== movingId);
  const index = beforeId === null ? others.length : others.findIndex((o) => o.id === beforeId);
  if (index < 0) throw new Error(`Unknown ${kind}: ${beforeId}`);

  const moving: Placeable = { id: movingId, order: null };
  const sequence = [...others.slice(0, index), moving, ...others.slice(index)];
  if (sequence.length === siblings.length && sequence.every((s, i) => s.id === siblings[i].id)) {
    return new Map();
  }

  const previous = index > 0 ? others[index - 1] : undefined;
  const next = others[index];
  const between = orderBetween(previous?.order, next?.order);
  if (between !== null) return new Map([[movingId, between]]);

  const placed = new Map<string, number>();
  sequence.forEach((sibling, position) => {
    const wanted = position * ORDER_STEP;
    if (sibling === moving || sibling.order !== wanted) placed.set(sibling.id, wanted);
  });
  return placed;
}

/**
 * A value strictly between the neighbours' orders (undefined: no such
 * neighbour), or null when a neighbour is unordered or double precision has
 * no room left between them.
 */
function orderBetween(
  previous: number | null | undefined,
  next: number | null | undefined,
): number | null {
  if (previous === null || next === null) return null;
  let candidate: number;
  if (previous !== undefined && next !== undefined) candidate = (previous + next) / 2;
  else if (previous !== undefined) candidate = previous + ORDER_STEP;
  else if (next !== undefined) candidate = next - ORDER_STEP;
  else candidate = 0;
  const afterPrevious = previous === undefined || candidate > previous;
  const beforeNext = next === undefined || candidate < next;
  return afterPrevious && beforeNext ? candidate : null;
}
