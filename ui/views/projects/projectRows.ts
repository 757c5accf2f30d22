// Numbers the sidebar shows beside projects, and the words of the delete question.
import { followedCounts } from "../../app/followedTasks";
import type { State } from "../../domain/entities";
import { isPageDead } from "../../domain/pageHierarchy";
import { projectDescendants } from "../../domain/projectHierarchy";

/**
 * Open tasks per project (the project itself, not its sub-projects), patched for the tasks
 * that changed since the last call.
 */
export const openTaskCounts = followedCounts((task) =>
  task.deleted || task.completedAt !== null ? null : task.projectId,
);

export function deleteProjectMessage(state: State, projectId: string): string {
  const name = state.projects.get(projectId)?.name ?? "";
  const descendants = projectDescendants(state, projectId, true);
  const family = new Set([projectId, ...descendants]);
  let pages = 0;
  for (const page of state.pages.values()) {
    if (page.projectId !== null && family.has(page.projectId) && !isPageDead(state, page.id)) {
      pages += 1;
    }
  }
  const n = descendants.length;
  let message =
    n > 0
      ? `Delete project "${name}" and its ${n} sub-project${n === 1 ? "" : "s"}? Their tasks will disappear too.`
      : `Delete project "${name}"? Its tasks will disappear too.`;
  if (pages > 0) {
    message += ` ${pages} page${pages === 1 ? "" : "s"} in this project will be hidden everywhere, including where ${pages === 1 ? "it is" : "they are"} linked.`;
  }
  return message;
}
