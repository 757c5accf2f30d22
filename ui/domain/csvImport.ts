// Tasks from CSV files that other task managers export. The header row names
// the columns; these are read (case and surrounding spaces ignored), all
// others are left out:
//   title:       "title", "content", "task", "name"
//   description: "description", "notes", "note"
//   priority:    "priority": 1–4 or p1–p4 (1 highest), or high / medium / low
//   due:         "due date", "due", "date", "due text", "due string", "deadline":
//                2025-03-01, 2025-03-01 14:30, or words such as "tomorrow 5pm"
//                or "every monday"
//   project:     "project": an active project of that name, else a new one
//   section:     "section": a section of that name in the row's project, else a new one
// A "type" column, when there is one, keeps only the rows whose type is "task".
// Planning reads the file and the state and writes nothing, so the plan is the
// preview; writing it is one batch of changes.
import Papa from "papaparse";
import { parseDuePhrase } from "../dates";
import type { DueValue } from "../dates/types";
import type { Priority, State } from "./entities";
import { write, type OperationContext } from "./operationContext";
import { checkDue, checkTaskDescription } from "./operationChecks";
import { flattenProjectTree, isProjectUnavailable, projectTree } from "./projectHierarchy";
import { PROJECT_NAME_MAX } from "./projectOperations";
import { trimText } from "../core/text";

const COLUMNS = {
  title: ["title", "content", "task", "name"],
  description: ["description", "notes", "note"],
  priority: ["priority"],
  due: ["due date", "due", "date", "due text", "due string", "deadline"],
  project: ["project"],
  section: ["section"],
  type: ["type"],
} as const;

type Column = keyof typeof COLUMNS;

export const CSV_MESSAGES = {
  empty: "The file holds no rows.",
  notText: "The file is not a CSV text file.",
  noTitle: 'No column holds the task titles (for instance "Title" or "Content").',
} as const;

export interface PlannedTask {
  /** The row's line in the file, counting the header as 1. */
  line: number;
  title: string;
  description: string;
  priority: Priority;
  due: DueValue | null;
  /** An existing project's id, or the name of one the import creates; null for the Inbox. */
  project: { id: string } | { name: string } | null;
  section: { id: string } | { name: string } | null;
}

export interface SkippedRow {
  line: number;
  reason: string;
}

export interface ImportPlan {
  /** The columns read, by the header that gave them. */
  columns: Partial<Record<Column, string>>;
  tasks: PlannedTask[];
  skipped: SkippedRow[];
  /** Rows kept whose due text was not understood, imported without a due date. */
  undated: number[];
  newProjects: string[];
  /** "project / section" for each section the import creates. */
  newSections: string[];
}

const ISO_DUE = /^(\d{4}-\d{2}-\d{2})(?:[ T](\d{2}:\d{2})(?::\d{2}(?:\.\d+)?)?Z?)?$/;
const PRIORITY_WORDS: Record<string, Priority> = { high: 1, medium: 2, low: 3, none: 4 };

function readPriority(text: string): Priority {
  const value = text.trim().toLowerCase();
  const number = /^p?([1-4])$/.exec(value);
  if (number) return Number(number[1]) as Priority;
  return PRIORITY_WORDS[value] ?? 4;
}

/** Null for no text; undefined for text that is not a due value. */
function readDue(text: string, now: Date): DueValue | null | undefined {
  const value = trimText(text);
  if (value === "") return null;
  const iso = ISO_DUE.exec(value);
  const due = iso
    ? { date: iso[1], time: iso[2] ?? null, recurrence: null }
    : parseDuePhrase(value, now).due;
  try {
    return due === null ? undefined : checkDue(due);
  } catch {
    return undefined;
  }
}

/** Binary files and text in other encodings show up as NUL or replacement characters. */
const looksBinary = (text: string) => {
  const start = text.slice(0, 4096);
  return start.includes("\u0000") || start.includes("\uFFFD");
};

export function planCsvImport(text: string, state: State, now: Date): ImportPlan {
  if (looksBinary(text)) throw new Error(CSV_MESSAGES.notText);
  const parsed = Papa.parse<string[]>(text.replace(/^\uFEFF/, ""), { skipEmptyLines: "greedy" });
  const [header, ...rows] = parsed.data;
  if (!header || rows.length === 0) throw new Error(CSV_MESSAGES.empty);

  const index: Partial<Record<Column, number>> = {};
  const columns: Partial<Record<Column, string>> = {};
  const names = header.map((name) =>
    name
      .trim()
      .toLowerCase()
      .replace(/[_\s]+/g, " "),
  );
  for (const column of Object.keys(COLUMNS) as Column[]) {
    for (const wanted of COLUMNS[column]) {
      const at = names.indexOf(wanted);
      if (at >= 0) {
        index[column] = at;
        columns[column] = header[at].trim();
        break;
      }
    }
  }
  if (index.title === undefined) throw new Error(CSV_MESSAGES.noTitle);

  // Active projects by name, the first in tree order when names repeat.
  const projects = new Map<string, string>();
  for (const { project } of flattenProjectTree(projectTree(state), new Set())) {
    const key = project.name.toLowerCase();
    if (!projects.has(key)) projects.set(key, project.id);
  }
  const sections = new Map<string, string>();
  for (const section of state.sections.values()) {
    if (section.deleted) continue;
    const key = `${section.projectId}\n${section.name.toLowerCase()}`;
    if (!sections.has(key)) sections.set(key, section.id);
  }

  const plan: ImportPlan = {
    columns,
    tasks: [],
    skipped: [],
    undated: [],
    newProjects: [],
    newSections: [],
  };
  const newProjects = new Map<string, string>();
  const newSections = new Set<string>();
  const cell = (row: string[], column: Column) => {
    const at = index[column];
    return at === undefined ? "" : (row[at] ?? "");
  };

  rows.forEach((row, at) => {
    const line = at + 2;
    if (index.type !== undefined && trimText(cell(row, "type")).toLowerCase() !== "task") return;
    const title = trimText(cell(row, "title"));
    if (title === "") {
      plan.skipped.push({ line, reason: "no title" });
      return;
    }
    let description: string;
    try {
      description = checkTaskDescription(cell(row, "description"));
    } catch (error) {
      plan.skipped.push({ line, reason: (error as Error).message });
      return;
    }
    const due = readDue(cell(row, "due"), now);
    if (due === undefined) plan.undated.push(line);

    const projectName = trimText(cell(row, "project"));
    let project: PlannedTask["project"] = null;
    if (projectName !== "") {
      if (projectName.length > PROJECT_NAME_MAX) {
        plan.skipped.push({ line, reason: `project name is over ${PROJECT_NAME_MAX} characters` });
        return;
      }
      const key = projectName.toLowerCase();
      const id = projects.get(key);
      if (id !== undefined) project = { id };
      else {
        const name = newProjects.get(key) ?? projectName;
        if (!newProjects.has(key)) {
          newProjects.set(key, name);
          plan.newProjects.push(name);
        }
        project = { name };
      }
    }

    const sectionName = trimText(cell(row, "section"));
    let section: PlannedTask["section"] = null;
    if (sectionName !== "" && project !== null) {
      const id =
        "id" in project ? sections.get(`${project.id}\n${sectionName.toLowerCase()}`) : undefined;
      if (id !== undefined) section = { id };
      else {
        const label = `${"id" in project ? (state.projects.get(project.id)?.name ?? "") : project.name} / ${sectionName}`;
        if (!newSections.has(label.toLowerCase())) {
          newSections.add(label.toLowerCase());
          plan.newSections.push(label);
        }
        section = { name: sectionName };
      }
    }

    plan.tasks.push({
      line,
      title,
      description,
      priority: readPriority(cell(row, "priority")),
      due: due ?? null,
      project,
      section,
    });
  });
  return plan;
}

/** Writes a plan as one batch: its new projects, then its new sections, then its tasks. */
export async function importTasks(context: OperationContext, plan: ImportPlan): Promise<number> {
  const state = await context.state();
  const batch = context.batch();
  const projectIds = new Map<string, string>();
  const sectionIds = new Map<string, string>();
  const projectOf = (project: PlannedTask["project"]): string | null => {
    if (project === null) return null;
    if ("id" in project) {
      if (!state.projects.has(project.id) || isProjectUnavailable(state, project.id)) {
        throw new Error("A project of the import was archived or deleted meanwhile");
      }
      return project.id;
    }
    const key = project.name.toLowerCase();
    let id = projectIds.get(key);
    if (id === undefined) {
      id = context.newId();
      projectIds.set(key, id);
      batch
        .set("project", id, "name", project.name)
        .set("project", id, "deleted", false)
        .set("project", id, "parentId", null);
    }
    return id;
  };
  const sectionOf = (projectId: string | null, section: PlannedTask["section"]) => {
    if (section === null || projectId === null) return null;
    if ("id" in section) return section.id;
    const key = `${projectId}\n${section.name.toLowerCase()}`;
    let id = sectionIds.get(key);
    if (id === undefined) {
      id = context.newId();
      sectionIds.set(key, id);
      batch
        .set("section", id, "name", section.name)
        .set("section", id, "projectId", projectId)
        .set("section", id, "createdAt", context.timestamp())
        .set("section", id, "deleted", false);
    }
    return id;
  };

  for (const task of plan.tasks) {
    const projectId = projectOf(task.project);
    const sectionId = sectionOf(projectId, task.section);
    const id = context.newId();
    batch
      .set("task", id, "title", task.title)
      .set("task", id, "projectId", projectId)
      .set("task", id, "priority", task.priority)
      .set("task", id, "due", task.due)
      .set("task", id, "completedAt", null)
      .set("task", id, "createdAt", context.timestamp())
      .set("task", id, "deleted", false);
    if (sectionId !== null) batch.set("task", id, "sectionId", sectionId);
    if (task.description !== "") batch.set("task", id, "description", task.description);
  }
  await write(context, batch);
  return plan.tasks.length;
}
