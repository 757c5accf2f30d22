// Numbers the sidebar shows beside projects, and the words of the delete question.
import type { State } from "../../domain/entities";
import { isPageDead } from "../../domain/pageHierarchy";
import { projectDescendants } from "../../domain/projectHierarchy";

/** Open tasks per project (the project itself, not its sub-projects), in one pass. */
export function openTaskCounts(state: State): Map<string, number> {
  const counts = new Map<string, number>();
  for (const task of state.tasks.values()) {
    if (task.deleted || task.completedAt !== null || task.projectId === null) continue;
    counts.set(task.projectId, (counts.get(task.projectId) ?? 0) + 1);
  }
  return counts;
}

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
