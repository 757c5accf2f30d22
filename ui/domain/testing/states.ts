// Builds states for tests through the materializer, the way the application does.
import type { Change, EntityKind } from "../../core/change";
import { formatHlc } from "../../core/hlc";
import type { State } from "../entities";
import { Materializer } from "../materializer";

export const T0 = 1_700_000_000_000;

/** Successive stamps of one device, one millisecond apart. */
export function stamper(nodeId = "node", start = T0): () => string {
  let ms = start;
  return () => formatHlc(ms++, 0, nodeId);
}

type Fields = { id: string } & Record<string, unknown>;

/** One change per field, in the listed order, all newer than any before. */
export function changesOf(entity: EntityKind, fields: Fields, stamp: () => string): Change[] {
  const { id, ...rest } = fields;
  return Object.entries(rest).map(([field, value]) => ({
    entity,
    id,
    field,
    value: value as Change["value"],
    hlc: stamp(),
  }));
}

export interface Seed {
  tasks?: Fields[];
  projects?: Fields[];
  sections?: Fields[];
  pages?: Fields[];
  pageLinks?: { pageId: string; projectId: string; deleted?: boolean }[];
}

/** The required text fields default to the id, so seeds name only what matters. */
export function seedChanges(seed: Seed, stamp = stamper()): Change[] {
  return [
    ...(seed.projects ?? []).flatMap((p) => changesOf("project", { name: p.id, ...p }, stamp)),
    ...(seed.sections ?? []).flatMap((s) => changesOf("section", { name: s.id, ...s }, stamp)),
    ...(seed.tasks ?? []).flatMap((t) => changesOf("task", { title: t.id, ...t }, stamp)),
    ...(seed.pages ?? []).flatMap((p) => changesOf("page", { title: p.id, ...p }, stamp)),
    ...(seed.pageLinks ?? []).flatMap((link) =>
      changesOf("pagelink", { id: `${link.pageId}|${link.projectId}`, ...link }, stamp),
    ),
  ];
}

export function stateOf(changes: readonly unknown[]): State {
  const materializer = new Materializer();
  materializer.add(changes);
  return materializer.state();
}

export function buildState(seed: Seed): State {
  return stateOf(seedChanges(seed));
}
