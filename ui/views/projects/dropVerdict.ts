// Where a dragged project would land. Everything a verdict needs is gathered
// once when the drag starts, so each pointer move is a few map look-ups.
import type { State } from "../../domain/entities";
import {
  projectChildren,
  projectParentChoices,
  projectLookup,
} from "../../domain/projectHierarchy";

export type DropZone = "before" | "inside" | "after";

export type DropTarget = { kind: "root" } | { kind: "project"; id: string; zone: DropZone };

export type DropVerdict =
  | { kind: "none" }
  | { kind: "invalid" }
  | { kind: "noop" }
  | { kind: "move"; parentId: string | null; beforeId: string | null };

export interface DragScene {
  draggedId: string;
  /** The dragged project's parent in the active tree. */
  currentParent: string | null;
  /** Candidate parents: true when enabled, false when too deep for the dragged subtree. */
  candidates: ReadonlyMap<string, boolean>;
  /** Active children in display order, by parent (null: top level). */
  children: ReadonlyMap<string | null, readonly string[]>;
  parentOf: ReadonlyMap<string, string | null>;
}

export function dragScene(state: State, draggedId: string): DragScene {
  const lookup = projectLookup(state);
  const children = new Map<string | null, string[]>();
  const parentOf = new Map<string, string | null>();
  for (const [parent, list] of projectChildren(state)) {
    children.set(
      parent,
      list.map((project) => project.id),
    );
    for (const project of list) parentOf.set(project.id, parent);
  }
  const dragged = state.projects.get(draggedId);
  return {
    draggedId,
    currentParent: dragged ? lookup.effectiveParent(dragged) : null,
    candidates: new Map(
      projectParentChoices(state, draggedId).map((choice) => [choice.project.id, !choice.disabled]),
    ),
    children,
    parentOf,
  };
}

const NONE: DropVerdict = { kind: "none" };
const INVALID: DropVerdict = { kind: "invalid" };
const NOOP: DropVerdict = { kind: "noop" };

/** The zone from the pointer's height inside a row; a row of no height is "inside". */
export function zoneAt(offsetY: number, height: number): DropZone {
  if (height <= 0) return "inside";
  if (offsetY < height / 4) return "before";
  if (offsetY > (height * 3) / 4) return "after";
  return "inside";
}

function enabled(scene: DragScene, parentId: string | null): boolean {
  return parentId === null || scene.candidates.get(parentId) === true;
}

export function dropVerdict(scene: DragScene, target: DropTarget | null): DropVerdict {
  if (target === null) return NONE;
  if (target.kind === "root" || target.zone === "inside") {
    const parentId = target.kind === "root" ? null : target.id;
    if (!enabled(scene, parentId)) return INVALID;
    if (parentId === scene.currentParent) return NOOP;
    return { kind: "move", parentId, beforeId: null };
  }

  if (!scene.candidates.has(target.id)) return INVALID;
  const parentId = scene.parentOf.get(target.id) ?? null;
  if (!enabled(scene, parentId)) return INVALID;
  const siblings = scene.children.get(parentId) ?? [];
  let beforeId: string | null = target.id;
  if (target.zone === "after") {
    const others = siblings.filter((id) => id !== scene.draggedId);
    beforeId = others[others.indexOf(target.id) + 1] ?? null;
  }
  if (parentId === scene.currentParent) {
    const at = siblings.indexOf(scene.draggedId);
    const next = at < 0 ? undefined : (siblings[at + 1] ?? null);
    if (next === beforeId) return NOOP;
  }
  return { kind: "move", parentId, beforeId };
}
