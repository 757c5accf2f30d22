// Every write of the application by name, once: the domain service binds each
// to its context and the store turns each into an action.
import { importTasks } from "./csvImport";
import type { OperationContext } from "./operationContext";
import * as pages from "./pageOperations";
import * as projects from "./projectOperations";
import * as sections from "./sectionOperations";
import * as tasks from "./taskOperations";

export const operations = {
  addTask: tasks.addTask,
  completeTask: tasks.completeTask,
  uncompleteTask: tasks.uncompleteTask,
  editTask: tasks.editTask,
  deleteTask: tasks.deleteTask,
  addProject: projects.addProject,
  updateProject: projects.updateProject,
  moveProject: projects.moveProject,
  placeProject: projects.placeProject,
  renameProject: projects.renameProject,
  setProjectFavorite: projects.setProjectFavorite,
  setProjectArchived: projects.setProjectArchived,
  deleteProject: projects.deleteProject,
  addSection: sections.addSection,
  renameSection: sections.renameSection,
  deleteSection: sections.deleteSection,
  addPage: pages.addPage,
  updatePage: pages.updatePage,
  movePage: pages.movePage,
  setPageHome: pages.setPageHome,
  linkPage: pages.linkPage,
  unlinkPage: pages.unlinkPage,
  deletePage: pages.deletePage,
  importTasks,
} satisfies Record<string, (context: OperationContext, ...args: never[]) => Promise<unknown>>;

type Operations = typeof operations;
export type OperationName = keyof Operations;

/** An operation's arguments after its context. */
export type OperationArgs<N extends OperationName> =
  Parameters<Operations[N]> extends [OperationContext, ...infer Rest] ? Rest : never;

export type OperationResult<N extends OperationName> = Awaited<ReturnType<Operations[N]>>;

/** Each operation with its context bound. */
export type BoundOperations = {
  [N in OperationName]: (...args: OperationArgs<N>) => Promise<OperationResult<N>>;
};

export function bindOperations(context: OperationContext): BoundOperations {
  const bound: Record<string, unknown> = {};
  for (const [name, operation] of Object.entries(operations)) {
    bound[name] = (...args: never[]) =>
      (operation as (context: OperationContext, ...args: never[]) => Promise<unknown>)(
        context,
        ...args,
      );
  }
  return bound as BoundOperations;
}
