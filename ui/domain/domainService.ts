// Every write of the application goes through here: each operation reads the
// current state, checks its arguments, and appends one batch of changes.
import type { Change } from "../core/change";
import type { HlcClock } from "../core/hlc";
import type { DateKey } from "../dates/types";
import { ChangeBatch } from "./changeBatch";
import type { State } from "./entities";
import type { OperationContext } from "./operationContext";
import * as pages from "./pageOperations";
import * as projects from "./projectOperations";
import * as sections from "./sectionOperations";
import { StateCache, type StateLog } from "./stateCache";
import * as tasks from "./taskOperations";

export interface DomainServiceOptions {
  log: StateLog;
  clock: HlcClock;
  /** A new random version-4 UUID for every new task, project, section and page. */
  newId: () => string;
  now: () => Date;
}

export class DomainService {
  readonly #cache: StateCache;
  readonly #context: OperationContext;

  constructor({ log, clock, newId, now }: DomainServiceOptions) {
    this.#cache = new StateCache(log);
    this.#context = {
      state: () => this.#cache.state(),
      newId,
      timestamp: () => now().toISOString(),
      batch: () => new ChangeBatch(clock),
      append: (changes) => this.#cache.append(changes),
    };
  }

  /** The same object while the log has not changed. */
  state(): Promise<State> {
    return this.#cache.state();
  }

  append(changes: readonly Change[]): Promise<void> {
    return this.#cache.append(changes);
  }

  addTask(input: tasks.NewTask): Promise<string> {
    return tasks.addTask(this.#context, input);
  }

  completeTask(id: string, today: DateKey): Promise<void> {
    return tasks.completeTask(this.#context, id, today);
  }

  uncompleteTask(id: string): Promise<void> {
    return tasks.uncompleteTask(this.#context, id);
  }

  editTask(id: string, patch: tasks.TaskPatch): Promise<void> {
    return tasks.editTask(this.#context, id, patch);
  }

  deleteTask(id: string): Promise<void> {
    return tasks.deleteTask(this.#context, id);
  }

  addProject(
    name: string,
    parentId: string | null = null,
    options?: projects.NewProjectOptions,
  ): Promise<string> {
    return projects.addProject(this.#context, name, parentId, options);
  }

  updateProject(id: string, patch: projects.ProjectPatch): Promise<void> {
    return projects.updateProject(this.#context, id, patch);
  }

  moveProject(id: string, parentId: string | null): Promise<void> {
    return projects.moveProject(this.#context, id, parentId);
  }

  placeProject(id: string, parentId: string | null, beforeId: string | null): Promise<void> {
    return projects.placeProject(this.#context, id, parentId, beforeId);
  }

  renameProject(id: string, name: string): Promise<void> {
    return projects.renameProject(this.#context, id, name);
  }

  setProjectFavorite(id: string, favorite: boolean): Promise<void> {
    return projects.setProjectFavorite(this.#context, id, favorite);
  }

  setProjectArchived(id: string, archived: boolean): Promise<void> {
    return projects.setProjectArchived(this.#context, id, archived);
  }

  deleteProject(id: string): Promise<void> {
    return projects.deleteProject(this.#context, id);
  }

  addSection(projectId: string, name: string): Promise<string> {
    return sections.addSection(this.#context, projectId, name);
  }

  renameSection(id: string, name: string): Promise<void> {
    return sections.renameSection(this.#context, id, name);
  }

  deleteSection(id: string): Promise<void> {
    return sections.deleteSection(this.#context, id);
  }

  addPage(
    projectId: string | null,
    title?: string,
    options?: pages.NewPageOptions,
  ): Promise<string> {
    return pages.addPage(this.#context, projectId, title, options);
  }

  updatePage(id: string, patch: pages.PagePatch): Promise<void> {
    return pages.updatePage(this.#context, id, patch);
  }

  movePage(id: string, parentId: string | null, beforeId?: string | null): Promise<void> {
    return pages.movePage(this.#context, id, parentId, beforeId);
  }

  setPageHome(id: string, projectId: string | null): Promise<void> {
    return pages.setPageHome(this.#context, id, projectId);
  }

  linkPage(pageId: string, projectId: string): Promise<void> {
    return pages.linkPage(this.#context, pageId, projectId);
  }

  unlinkPage(pageId: string, projectId: string): Promise<void> {
    return pages.unlinkPage(this.#context, pageId, projectId);
  }

  deletePage(id: string): Promise<void> {
    return pages.deletePage(this.#context, id);
  }
}
