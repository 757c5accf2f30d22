// Run: npx vitest bench --run --root . bench/domain
import { bench, describe } from "vitest";
import { Materializer } from "../../ui/domain/materializer";
import { pageChildren, projectPageTree, flattenPageTree } from "../../ui/domain/pageHierarchy";
import { flattenProjectTree, projectTree } from "../../ui/domain/projectHierarchy";
import {
  inboxTasks,
  projectBoard,
  tasksDueAfter,
  tasksDueBy,
  todayGroups,
} from "../../ui/domain/tasks";
import { buildFixture, TODAY } from "./fixture";

const fixture = buildFixture();
const cached = new Materializer();
cached.add(fixture.log);
const state = cached.state();

// The project with the most open tasks, as a busy project view would show.
const busiest = [...state.tasks.values()].reduce((counts, task) => {
  if (task.projectId) counts.set(task.projectId, (counts.get(task.projectId) ?? 0) + 1);
  return counts;
}, new Map<string, number>());
const busyProject = [...busiest.entries()].sort((a, b) => b[1] - a[1])[0][0];
const pagedProject =
  fixture.projectIds.find((id) => (pageChildren(state, id).get(null)?.length ?? 0) >= 5) ??
  fixture.projectIds[0];

describe("materializer", () => {
  bench(
    "full rebuild of 200,000 changes",
    () => {
      const materializer = new Materializer();
      materializer.add(fixture.log);
      materializer.state();
    },
    { iterations: 10, warmupIterations: 2 },
  );

  const cachedMaterializer = () => {
    const materializer = new Materializer();
    materializer.add(fixture.log);
    materializer.state();
    return materializer;
  };
  const folding = cachedMaterializer();
  bench("fold one addTask batch (add)", () => {
    folding.add(fixture.nextTaskBatch());
  });
  // The store's reload after an edit: the fold plus the new state, which copies the tasks map.
  const reloading = cachedMaterializer();
  bench("fold one addTask batch (add + state)", () => {
    reloading.add(fixture.nextTaskBatch());
    reloading.state();
  });
});

describe("queries on 20,000 tasks", () => {
  bench("Inbox", () => {
    inboxTasks(state);
  });
  bench("Today", () => {
    todayGroups(state, TODAY);
  });
  bench("Upcoming", () => {
    tasksDueBy(state, TODAY).filter((task) => task.due?.date === TODAY);
    tasksDueAfter(state, TODAY);
  });
  bench("project board", () => {
    projectBoard(state, busyProject);
  });
  bench("project tree (flattened)", () => {
    flattenProjectTree(projectTree(state));
  });
  bench("page tree of a project (flattened)", () => {
    flattenPageTree(projectPageTree(state, pagedProject));
  });
});
