// CSV import: the plan shown as the preview for a table of small files, and
// the stored result of writing one, through the real change log.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { CSV_MESSAGES, planCsvImport } from "./csvImport";
import { NOW, openDomainFixture, type DomainFixture } from "./testing/domainFixture";
import { buildState } from "./testing/states";

const seed = {
  projects: [
    { id: "home", name: "Home" },
    { id: "old", name: "Old", archived: true },
  ],
  sections: [{ id: "errands", name: "Errands", projectId: "home", createdAt: NOW.toISOString() }],
};
const state = buildState(seed);

/** What the preview lists, one line per task. */
function preview(text: string) {
  const plan = planCsvImport(text, state, NOW);
  return {
    tasks: plan.tasks.map((task) => {
      const project =
        task.project && ("id" in task.project ? task.project.id : `new ${task.project.name}`);
      const section =
        task.section && ("id" in task.section ? task.section.id : `new ${task.section.name}`);
      const due = task.due ? `${task.due.date}${task.due.time ? ` ${task.due.time}` : ""}` : "-";
      return `${task.line}: ${task.title} | p${task.priority} | ${due} | ${project ?? "inbox"} | ${section ?? "-"}${task.description ? ` | ${task.description}` : ""}`;
    }),
    skipped: plan.skipped.map((row) => `${row.line}: ${row.reason}`),
    undated: plan.undated,
    newProjects: plan.newProjects,
    newSections: plan.newSections,
  };
}

describe("planCsvImport", () => {
  it.each([
    [
      "title, description, priority and an ISO due date",
      "Title,Description,Priority,Due Date\nbuy milk,two litres,1,2025-01-20\ncall mom,,p3,2025-01-21 17:30\n",
      {
        tasks: [
          "2: buy milk | p1 | 2025-01-20 | inbox | - | two litres",
          "3: call mom | p3 | 2025-01-21 17:30 | inbox | -",
        ],
      },
    ],
    [
      "content, due text in words, projects and sections, unknown columns ignored",
      "TYPE,CONTENT,PRIORITY,DATE,PROJECT,SECTION,AUTHOR\ntask,water plants,high,tomorrow 5pm,home,errands,me\nsection,Errands,,,,,\ntask,file taxes,low,,Money,Paperwork,me\ntask,pay rent,,,money,,me\n",
      {
        tasks: [
          "2: water plants | p1 | 2025-01-16 17:00 | home | errands",
          "4: file taxes | p3 | - | new Money | new Paperwork",
          "5: pay rent | p4 | - | new Money | -",
        ],
        newProjects: ["Money"],
        newSections: ["Money / Paperwork"],
      },
    ],
    [
      "quoted fields with commas and new lines; an archived project is not reused",
      'title,description,project\n"eggs, bacon","first line\nsecond, line",Old\n',
      {
        tasks: ["2: eggs, bacon | p4 | - | new Old | - | first line\nsecond, line"],
        newProjects: ["Old"],
      },
    ],
    [
      "rows without a title are skipped, due text not understood is dropped",
      "name,due\n,tomorrow\nread book,someday maybe\n",
      {
        tasks: ["3: read book | p4 | - | inbox | -"],
        skipped: ["2: no title"],
        undated: [3],
      },
    ],
  ])("%s", (_name, text, expected) => {
    expect(preview(text)).toEqual({
      skipped: [],
      undated: [],
      newProjects: [],
      newSections: [],
      ...expected,
    });
  });

  it.each([
    ["an empty file", "", CSV_MESSAGES.empty],
    ["a header only", "title,priority\n", CSV_MESSAGES.empty],
    ["no title column", "foo,bar\n1,2\n", CSV_MESSAGES.noTitle],
    ["a binary file", "\u0089PNG\r\n\u001a\n\u0000\u0000\u0000\rIHDR", CSV_MESSAGES.notText],
    ["text in another encoding", "title\ncaf\uFFFD\n", CSV_MESSAGES.notText],
  ])("refuses %s", (_name, text, message) => {
    expect(() => planCsvImport(text, state, NOW)).toThrow(message);
  });
});

describe("importTasks", () => {
  let fixture: DomainFixture;
  beforeEach(async () => {
    fixture = await openDomainFixture();
    await fixture.seed(seed);
  });
  afterEach(() => fixture.close());

  it("writes projects, sections and tasks in one batch that the state shows", async () => {
    const text =
      "title,project,section,priority\nwater plants,Home,Errands,2\nfile taxes,Money,Paperwork,\npay rent,Money,,1\n";
    const plan = planCsvImport(text, await fixture.state(), NOW);
    let appends = 0;
    const counted = fixture.log.append;
    fixture.log.append = (changes) => {
      appends += 1;
      return counted(changes);
    };
    expect(await fixture.domain.importTasks(plan)).toBe(3);
    expect(appends).toBe(1);

    const after = await fixture.state();
    const money = [...after.projects.values()].find((project) => project.name === "Money")!;
    const paperwork = [...after.sections.values()].find((section) => section.name === "Paperwork")!;
    expect(paperwork.projectId).toBe(money.id);
    const tasks = [...after.tasks.values()].map((task) => [
      task.title,
      task.projectId,
      task.sectionId,
      task.priority,
    ]);
    expect(tasks).toEqual([
      ["water plants", "home", "errands", 2],
      ["file taxes", money.id, paperwork.id, 4],
      ["pay rent", money.id, null, 1],
    ]);
  });

  it("writes nothing when a project of the plan went away meanwhile", async () => {
    const plan = planCsvImport("title,project\na,Home\nb,New one\n", await fixture.state(), NOW);
    await fixture.domain.deleteProject("home");
    await fixture.written();
    await expect(fixture.domain.importTasks(plan)).rejects.toThrow("archived or deleted");
    expect(await fixture.written()).toEqual([]);
  });

  it("imports 10,000 rows in one batch", async () => {
    const rows = Array.from(
      { length: 10_000 },
      (_, i) =>
        `task ${i},Project ${i % 20},${(i % 4) + 1},2025-02-${String((i % 28) + 1).padStart(2, "0")}`,
    );
    const plan = planCsvImport(
      `title,project,priority,due\n${rows.join("\n")}\n`,
      await fixture.state(),
      NOW,
    );
    expect(plan.tasks.length).toBe(10_000);
    expect(plan.newProjects.length).toBe(20);
    expect(await fixture.domain.importTasks(plan)).toBe(10_000);
    const after = await fixture.state();
    expect([...after.tasks.values()].filter((task) => !task.deleted).length).toBe(10_000);
  }, 30_000); // through the real bridge: seconds on a busy machine
});
