// Sorted lists of open tasks that follow the state by the records that changed.
// A change of one task (completing, undoing, an edit) gives a new tasks map that
// shares every other record, so the list is patched where that task was and
// where it now goes instead of being filtered and sorted again over every task.
import type { DateKey } from "../dates/types";
import type { State, Task } from "../domain/entities";
import { projectLookup, type ProjectLookup } from "../domain/projectHierarchy";
import { compareTaskListOrder } from "../domain/tasks";

/** Beyond this many changed records, a fresh pass is as quick as patching. */
const PATCH_UP_TO = 64;

/** Which open tasks (not deleted, not completed, not in a gone project) the list holds. */
export type TaskTest = (task: Task, lookup: ProjectLookup, today: DateKey) => boolean;

interface Followed {
  tasks: State["tasks"];
  projects: State["projects"];
  today: DateKey;
  lookup: ProjectLookup;
  list: Task[];
}

function isListed(task: Task, from: Omit<Followed, "list">, test: TaskTest): boolean {
  if (task.deleted || task.completedAt !== null) return false;
  if (task.projectId !== null && from.lookup.isGone(task.projectId)) return false;
  return test(task, from.lookup, from.today);
}

/** Where `task` goes in the sorted list: the first place whose task sorts after it. */
function placeOf(list: readonly Task[], task: Task): number {
  let low = 0;
  let high = list.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (compareTaskListOrder(list[mid], task) < 0) low = mid + 1;
    else high = mid;
  }
  return low;
}

/**
 * A selection that keeps its last list and patches it for the next state. The same
 * array comes back while the tasks, the projects and the day stay the same. The list
 * order is total (it ends with the id), so a patched list is exactly the list a fresh
 * pass gives.
 */
export function followedTasks(test: TaskTest): (state: State, today: DateKey) => Task[] {
  let last: Followed | null = null;
  return (state, today) => {
    const was = last;
    const same = was !== null && was.projects === state.projects && was.today === today;
    if (same && was.tasks === state.tasks) return was.list;
    const patched = same ? patch(was, state, test) : null;
    const from = {
      tasks: state.tasks,
      projects: state.projects,
      today,
      lookup: same ? was.lookup : projectLookup(state),
    };
    last = { ...from, list: patched ?? fresh(from, test) };
    return last.list;
  };
}

function fresh(from: Omit<Followed, "list">, test: TaskTest): Task[] {
  const list: Task[] = [];
  for (const task of from.tasks.values()) if (isListed(task, from, test)) list.push(task);
  return list.sort(compareTaskListOrder);
}

/** The list patched for the records that changed, or null when too many did. */
function patch(was: Followed, state: State, test: TaskTest): Task[] | null {
  // The log never takes a record away, so the changed ones are those that differ.
  if (state.tasks.size < was.tasks.size) return null;
  const changed: [Task | undefined, Task][] = [];
  for (const [id, task] of state.tasks) {
    const old = was.tasks.get(id);
    if (old === task) continue;
    if (changed.length === PATCH_UP_TO) return null;
    changed.push([old, task]);
  }
  const list = was.list.slice();
  for (const [old, task] of changed) {
    if (old !== undefined && isListed(old, was, test)) {
      const at = placeOf(list, old);
      if (list[at] === old) list.splice(at, 1);
    }
    if (isListed(task, was, test)) list.splice(placeOf(list, task), 0, task);
  }
  return list;
}
