// The words of every task, project and page, in a MiniSearch index that follows
// the state: each new state is compared record by record with the last one (the
// state shares every record that did not change), so only what changed is
// added, replaced or discarded. Every word must match; the one being typed as a prefix.
import type { Page, Project, State, Task } from "../../domain/entities";
import { projectLookup } from "../../domain/projectHierarchy";
import { RankedSearch } from "./rankedSearch";

export type SearchKind = "task" | "project" | "page";

interface SearchDocument {
  key: string;
  kind: SearchKind;
  id: string;
  title: string;
  description: string;
}

export interface SearchHit {
  kind: SearchKind;
  id: string;
  title: string;
  /** Open tasks, projects and pages; false for a completed task. */
  open: boolean;
}

type Indexed = Task | Project | Page;

const KINDS = [
  { kind: "task", key: "tasks" },
  { kind: "project", key: "projects" },
  { kind: "page", key: "pages" },
] as const;

function documentOf(kind: SearchKind, record: Task | Project | Page): SearchDocument {
  const key = `${kind}:${record.id}`;
  if ("name" in record)
    return { key, kind, id: record.id, title: record.name, description: record.description };
  const description = "description" in record ? record.description : "";
  return { key, kind, id: record.id, title: record.title || "Untitled", description };
}

/**
 * Only the word being typed, the last, matches as a prefix, and only from its second letter:
 * a single letter would match most of a large list and cost a frame.
 */
function isTyped(term: string, position: number, terms: readonly string[]): boolean {
  return position === terms.length - 1 && term.length > 1;
}

export class SearchIndex {
  readonly #index = new RankedSearch<SearchDocument>({
    idField: "key",
    fields: ["title", "description"],
    prefix: isTyped,
    boost: { title: 3 },
  });
  #state: State | null = null;

  /** How many records the index holds. */
  get size(): number {
    return this.#index.documentCount;
  }

  /** Brings the index up to the state, touching only the records that changed. */
  update(state: State): void {
    const previous = this.#state;
    this.#state = state;
    for (const { kind, key } of KINDS) {
      const records: ReadonlyMap<string, Indexed> = state[key];
      const before: ReadonlyMap<string, Indexed> | undefined = previous?.[key];
      if (records === before) continue;
      for (const [id, record] of records) {
        const old = before?.get(id);
        if (old === record) continue;
        const wasIndexed = old !== undefined && !old.deleted;
        if (record.deleted) {
          if (wasIndexed) this.#index.discard(`${kind}:${id}`);
        } else if (wasIndexed) {
          this.#index.replace(documentOf(kind, record));
        } else {
          this.#index.add(documentOf(kind, record));
        }
      }
    }
  }

  /** The best hits for the query, open ones first; records now out of sight are left out. */
  search(query: string, limit: number): SearchHit[] {
    const state = this.#state;
    if (state === null || query.trim() === "") return [];
    const lookup = projectLookup(state);
    const hits: SearchHit[] = [];
    const done: SearchHit[] = [];
    for (const result of this.#index.ranked(query)) {
      const [kind, ...rest] = (result.id as string).split(":");
      const id = rest.join(":");
      const hit = this.#hit(state, lookup, kind as SearchKind, id);
      if (hit === null) continue;
      (hit.open ? hits : done).push(hit);
      if (hits.length >= limit) break;
    }
    return [...hits, ...done].slice(0, limit);
  }

  #hit(
    state: State,
    lookup: ReturnType<typeof projectLookup>,
    kind: SearchKind,
    id: string,
  ): SearchHit | null {
    if (kind === "task") {
      const task = state.tasks.get(id);
      if (!task || task.deleted || (task.projectId && lookup.isGone(task.projectId))) return null;
      return { kind, id, title: task.title, open: task.completedAt === null };
    }
    if (kind === "project") {
      const project = state.projects.get(id);
      if (!project || project.deleted || lookup.isGone(id)) return null;
      return { kind, id, title: project.name, open: true };
    }
    const page = state.pages.get(id);
    if (!page || page.deleted || (page.projectId && lookup.isGone(page.projectId))) return null;
    return { kind, id, title: page.title || "Untitled", open: true };
  }
}
