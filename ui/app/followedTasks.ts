// Sorted lists of tasks that follow the state by the records that changed.
// A change of one task (completing, undoing, an edit) gives a new tasks map that
// shares every other record, so the list is patched where that task was and
// where it now goes instead of being filtered and sorted again over every task.
import type { DateKey } from "../dates/types";
import type { State, Task } from "../domain/entities";
import { projectLookup, type ProjectLookup } from "../domain/projectHierarchy";
import { compareTaskListOrder } from "../domain/tasks";

/** Beyond this many changed records, a fresh pass is as quick as patching. */
const PATCH_UP_TO = 64;

/** Which tasks the list holds. */
export type TaskTest = (task: Task, lookup: ProjectLookup, today: DateKey) => boolean;

/** Not deleted, not completed, and not in a gone project. */
export function isOpenTask(task: Task, lookup: ProjectLookup): boolean {
  if (task.deleted || task.completedAt !== null) return false;
  return task.projectId === null || !lookup.isGone(task.projectId);
}

type Tasks = State["tasks"];

/** The records of `to` that differ from `from`, each with its earlier record; null when too many. */
type Changed = [Task | undefined, Task][] | null;

/** The last difference worked out, which every list following the same states shares. */
let lastDifference: { from: Tasks; to: Tasks; changed: Changed } | null = null;

function changedTasks(from: Tasks, to: Tasks): Changed {
  if (lastDifference?.from === from && lastDifference.to === to) return lastDifference.changed;
  let changed: Changed = [];
  // The log never takes a record away, so the changed ones are those that differ.
  if (to.size < from.size) changed = null;
  else {
    // A state's next map is a copy of the last with a few records set, so both hold their
    // ids in the same order: walking them side by side spares a lookup for each id.
    const earlier = from.entries();
    for (const [id, task] of to) {
      const beside = earlier.next().value;
      const old = beside?.[0] === id ? beside[1] : from.get(id);
      if (old === task) continue;
      if (changed.length === PATCH_UP_TO) {
        changed = null;
        break;
      }
      changed.push([old, task]);
    }
  }
  lastDifference = { from, to, changed };
  return changed;
}

interface Followed {
  tasks: Tasks;
  projects: State["projects"];
  today: DateKey;
  lookup: ProjectLookup;
  list: Task[];
}

/**
 * A selection that keeps its last list and patches it for the next state. The same
 * array comes back while the tasks, the projects and the day stay the same. `compare`
 * must be a total order (ending with the id, say), so that a patched list is exactly
 * the list a fresh pass gives.
 */
export function followedTasks(
  test: TaskTest,
  compare: (a: Task, b: Task) => number = compareTaskListOrder,
): (state: State, today: DateKey) => Task[] {
  let last: Followed | null = null;
  const holds = (task: Task, from: Omit<Followed, "list">) => test(task, from.lookup, from.today);

  /** Where `task` goes in the sorted list: the first place whose task sorts after it. */
  const placeOf = (list: readonly Task[], task: Task) => {
    let low = 0;
    let high = list.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (compare(list[mid], task) < 0) low = mid + 1;
      else high = mid;
    }
    return low;
  };

  const patched = (was: Followed, tasks: Tasks): Task[] | null => {
    const changed = changedTasks(was.tasks, tasks);
    if (changed === null) return null;
    const list = was.list.slice();
    for (const [old, task] of changed) {
      if (old !== undefined && holds(old, was)) {
        const at = placeOf(list, old);
        if (list[at] === old) list.splice(at, 1);
      }
      if (holds(task, was)) list.splice(placeOf(list, task), 0, task);
    }
    return list;
  };

  return (state, today) => {
    const was = last;
    const same = was !== null && was.projects === state.projects && was.today === today;
    if (same && was.tasks === state.tasks) return was.list;
    const from = {
      tasks: state.tasks,
      projects: state.projects,
      today,
      lookup: same ? was.lookup : projectLookup(state),
    };
    let list = same ? patched(was, state.tasks) : null;
    if (list === null) {
      list = [];
      for (const task of state.tasks.values()) if (holds(task, from)) list.push(task);
      list.sort(compare);
    }
    last = { ...from, list };
    return list;
  };
}

/**
 * A count of tasks per key (null counts nowhere) that follows the state like the lists:
 * patched for the tasks that changed. The same map comes back while the tasks stay the same.
 */
export function followedCounts(
  keyOf: (task: Task) => string | null,
): (tasks: Tasks) => ReadonlyMap<string, number> {
  let last: { tasks: Tasks; counts: Map<string, number> } | null = null;
  const add = (counts: Map<string, number>, task: Task, by: number) => {
    const key = keyOf(task);
    if (key === null) return;
    const count = (counts.get(key) ?? 0) + by;
    if (count === 0) counts.delete(key);
    else counts.set(key, count);
  };
  return (tasks) => {
    if (last?.tasks === tasks) return last.counts;
    const changed = last === null ? null : changedTasks(last.tasks, tasks);
    let counts: Map<string, number>;
    if (last !== null && changed !== null) {
      counts = new Map(last.counts);
      for (const [old, task] of changed) {
        if (old !== undefined) add(counts, old, -1);
        add(counts, task, 1);
      }
    } else {
      counts = new Map();
      for (const task of tasks.values()) add(counts, task, 1);
    }
    last = { tasks, counts };
    return counts;
  };
}
