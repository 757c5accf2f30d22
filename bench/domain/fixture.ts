// A realistic, repeatable change log: 20,000 tasks, 200 projects, 1,000 pages,
// their sections and links, and a long tail of edits, 200,000 changes in all.
import type { Change, EntityKind, JsonValue } from "../../ui/core/change";
import { createHlcClock } from "../../ui/core/hlc";
import { seededRandom } from "../../ui/domain/testing/random";

export const TODAY = "2025-06-10";
export const LOG_SIZE = 200_000;
const TASKS = 20_000;
const PROJECTS = 200;
const SECTIONS_PER_PROJECT = 2;
const PAGES = 1_000;
const PAGE_LINKS = 50;

const NODE = "6f1c1f52-8a8e-4a55-9d9c-6a2f4f0d7c11";
const COLORS = ["red", "blue", "green", "charcoal", "teal", null];
const WORDS = ["call", "buy", "email", "plan", "review", "fix", "write", "book", "pay", "read"];

const id = (kind: string, n: number) => `${kind}-${String(n).padStart(6, "0")}-4a55-9d9c`;
const iso = (ms: number) => new Date(ms).toISOString();

function dayOffset(days: number): string {
  const date = new Date(`${TODAY}T00:00:00Z`);
  date.setUTCDate(date.getUTCDate() + days);
  return date.toISOString().slice(0, 10);
}

function pageDocument(paragraphs: number, seed: number): string {
  const blocks = Array.from({ length: paragraphs }, (_, i) => ({
    type: "paragraph",
    content: `${WORDS[(seed + i) % WORDS.length]} notes for item ${seed}-${i}. `.repeat(4),
  }));
  return JSON.stringify({ v: 1, blocks });
}

export interface Fixture {
  log: Change[];
  projectIds: string[];
  /** One addTask-sized batch (nine changes) for a new task, stamped after the log. */
  nextTaskBatch(): Change[];
}

/** `size` changes in all: a smaller log is the start of this one, a larger one a longer tail. */
export function buildFixture(size = LOG_SIZE): Fixture {
  const random = seededRandom(20250610);
  let now = Date.parse("2025-01-01T08:00:00Z");
  const clock = createHlcClock(NODE, () => now);
  const log: Change[] = [];
  const write = (entity: EntityKind, entityId: string, fields: Record<string, JsonValue>) => {
    for (const [field, value] of Object.entries(fields)) {
      now += random.int(3);
      log.push({ entity, id: entityId, field, value, hlc: clock.tick() });
    }
  };

  const projectIds: string[] = [];
  const depth = new Map<string, number>();
  for (let n = 0; n < PROJECTS; n++) {
    const projectId = id("project", n);
    const parent = n > 10 && random.chance(0.3) ? random.pick(projectIds) : null;
    const parentDepth = parent === null ? 0 : (depth.get(parent) ?? 1);
    const parentId = parentDepth < 3 ? parent : null;
    depth.set(projectId, parentId === null ? 1 : parentDepth + 1);
    projectIds.push(projectId);
    write("project", projectId, {
      name: `${random.pick(WORDS)} project ${n}`,
      deleted: false,
      parentId,
      color: random.pick(COLORS),
    });
    if (random.chance(0.3)) write("project", projectId, { order: n * 1000 });
    if (random.chance(0.1)) write("project", projectId, { favorite: true });
    if (random.chance(0.05)) write("project", projectId, { archived: true });
  }

  const sectionsOf = new Map<string, string[]>();
  projectIds.forEach((projectId, p) => {
    const sections = Array.from({ length: SECTIONS_PER_PROJECT }, (_, s) => {
      const sectionId = id("section", p * SECTIONS_PER_PROJECT + s);
      write("section", sectionId, {
        name: `Section ${s}`,
        projectId,
        createdAt: iso(now),
        deleted: false,
      });
      return sectionId;
    });
    sectionsOf.set(projectId, sections);
  });

  const pageIds: string[] = [];
  const pageProject = new Map<string, string | null>();
  for (let n = 0; n < PAGES; n++) {
    const pageId = id("page", n);
    const projectId = random.chance(0.8) ? random.pick(projectIds) : null;
    const siblings = pageIds.filter((other) => pageProject.get(other) === projectId);
    const parentId = siblings.length > 0 && random.chance(0.4) ? random.pick(siblings) : null;
    pageIds.push(pageId);
    pageProject.set(pageId, projectId);
    write("page", pageId, {
      projectId,
      parentId,
      title: `${random.pick(WORDS)} page ${n}`,
      icon: random.chance(0.3) ? "📄" : null,
      content: pageDocument(2 + random.int(6), n),
      createdAt: iso(now),
      deleted: false,
    });
  }
  for (let n = 0; n < PAGE_LINKS; n++) {
    const pageId = pageIds[n * 7];
    const projectId = random.pick(projectIds);
    if (pageProject.get(pageId) === projectId) continue;
    write("pagelink", `${pageId}|${projectId}`, { pageId, projectId, deleted: false });
  }

  const taskIds: string[] = [];
  const pastDue: string[] = [];
  const addTask = (n: number, ageDays: number): [string, Record<string, JsonValue>] => {
    const projectId = random.chance(0.15) ? null : random.pick(projectIds);
    const timed = random.chance(0.3);
    const start = 6 + random.int(14);
    const fields: Record<string, JsonValue> = {
      title: `${random.pick(WORDS)} ${random.pick(WORDS)} ${n}`,
      projectId,
      priority: 1 + random.int(4),
      due: random.chance(0.6)
        ? {
            date: dayOffset(random.int(30) - ageDays),
            time: timed ? `${String(start).padStart(2, "0")}:00` : null,
            ...(timed && random.chance(0.5)
              ? { endTime: `${String(start + 1).padStart(2, "0")}:30` }
              : {}),
            recurrence: random.chance(0.1)
              ? { unit: "week", interval: 1, fromCompletion: false }
              : null,
          }
        : null,
      completedAt: null,
      createdAt: iso(now),
      deleted: false,
    };
    if (projectId !== null && random.chance(0.3))
      fields.sectionId = random.pick(sectionsOf.get(projectId) ?? []);
    if (random.chance(0.2)) fields.description = `Details for task ${n}: ${random.pick(WORDS)}.`;
    return [id("task", n), fields];
  };
  // Two years of tasks, oldest first; most of those due in the past are done.
  for (let n = 0; n < TASKS; n++) {
    const ageDays = Math.round(730 * (1 - n / TASKS));
    const [taskId, fields] = addTask(n, ageDays);
    taskIds.push(taskId);
    write("task", taskId, fields);
    const due = fields.due as { date: string } | null;
    if (due && due.date < TODAY) pastDue.push(taskId);
    if ((due === null || due.date < TODAY) && random.chance(0.85)) {
      write("task", taskId, { completedAt: iso(now) });
    }
  }

  // The long tail of edits: completions, reschedules, renames, page saves, deletions.
  while (log.length < size) {
    const roll = random.next();
    if (roll < 0.05) {
      write("page", random.pick(pageIds), { content: pageDocument(2 + random.int(8), log.length) });
    } else {
      const taskId = random.pick(taskIds);
      if (roll < 0.35) write("task", random.pick(pastDue), { completedAt: iso(now) });
      else if (roll < 0.55)
        write("task", taskId, {
          due: { date: dayOffset(random.int(90) - 20), time: null, recurrence: null },
        });
      else if (roll < 0.7)
        write("task", taskId, { title: `${random.pick(WORDS)} again ${log.length}` });
      else if (roll < 0.8) write("task", taskId, { priority: 1 + random.int(4) });
      else if (roll < 0.86) write("task", taskId, { completedAt: null });
      else if (roll < 0.9) write("task", taskId, { deleted: true });
      else write("task", taskId, { projectId: random.pick(projectIds), sectionId: null });
    }
  }
  log.length = size;
  // As the change log reads it back: every value freshly parsed from JSON.
  const stored = JSON.parse(JSON.stringify(log)) as Change[];

  let next = TASKS;
  return {
    log: stored,
    projectIds,
    nextTaskBatch() {
      const [taskId, fields] = addTask(next++, 0);
      const batch: Change[] = [];
      for (const [field, value] of Object.entries({
        ...fields,
        sectionId: null,
        description: "New",
      })) {
        batch.push({ entity: "task", id: taskId, field, value, hlc: clock.tick() });
      }
      return batch;
    },
  };
}
