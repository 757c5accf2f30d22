// Markdown files for a folder: one project (its sections, sub-projects and
// pages) or everything. A project is a folder holding "<name>.md" with its
// tasks as check-list items under its sections, a "Pages" folder, and a folder
// per sub-project; everything adds "Inbox.md" and the "Pages" without a
// project. Page documents become Markdown through the converter the caller
// passes (the block editor's export).
import { formatDueText } from "../dates";
import type { Page, Project, State, Task } from "./entities";
import { isPageDead } from "./pageHierarchy";
import { projectTree, type ProjectTreeNode } from "./projectHierarchy";

export interface ExportFile {
  /** Relative, "/"-separated. */
  path: string;
  text: string;
}

export type PageMarkdown = (content: string) => string;

/** A name fit for a file: no separators or control characters, not empty, not too long. */
export function fileName(name: string): string {
  const cleaned = name
    .replace(/[/\\:*?"<>|\p{Cc}]/gu, " ")
    .replace(/\s+/g, " ")
    .trim()
    .replace(/^\.+/, "")
    .slice(0, 100)
    .trim();
  return cleaned === "" ? "Untitled" : cleaned;
}

/** Gives repeated names in one folder a " (2)", " (3)", … */
function namer(): (name: string) => string {
  const used = new Set<string>();
  return (name) => {
    let candidate = fileName(name);
    for (let n = 2; used.has(candidate.toLowerCase()); n++) candidate = `${fileName(name)} (${n})`;
    used.add(candidate.toLowerCase());
    return candidate;
  };
}

const byOrder = <T extends { order?: number | null; createdAt: string; id: string }>(a: T, b: T) =>
  (a.order ?? Infinity) - (b.order ?? Infinity) ||
  a.createdAt.localeCompare(b.createdAt) ||
  a.id.localeCompare(b.id);

function taskLine(task: Task): string {
  const due = task.due ? ` (due ${formatDueText(task.due)})` : "";
  const priority = task.priority < 4 ? ` p${task.priority}` : "";
  const lines = [
    `- [${task.completedAt ? "x" : " "}] ${task.title.replace(/\n/g, " ")}${due}${priority}`,
  ];
  const description = task.description.trim();
  if (description !== "") {
    for (const line of description.split("\n")) lines.push(line === "" ? "" : `  ${line}`);
  }
  return lines.join("\n");
}

function taskList(tasks: Task[]): string {
  return [...tasks].sort(byOrder).map(taskLine).join("\n");
}

function liveTasks(state: State): Task[] {
  return [...state.tasks.values()].filter((task) => !task.deleted);
}

function projectFile(state: State, project: Project, tasks: Task[]): string {
  const mine = tasks.filter((task) => task.projectId === project.id);
  const sections = [...state.sections.values()]
    .filter((section) => section.projectId === project.id && !section.deleted)
    .sort(byOrder);
  const sectionIds = new Set(sections.map((section) => section.id));
  const parts = [`# ${project.name}`];
  if (project.description.trim() !== "") parts.push(project.description.trim());
  const loose = mine.filter((task) => task.sectionId === null || !sectionIds.has(task.sectionId));
  if (loose.length > 0) parts.push(taskList(loose));
  for (const section of sections) {
    parts.push(`## ${section.name}`);
    const inSection = mine.filter((task) => task.sectionId === section.id);
    if (inSection.length > 0) parts.push(taskList(inSection));
  }
  return `${parts.join("\n\n")}\n`;
}

function pageFiles(
  state: State,
  folder: string,
  projectId: string | null,
  pageMarkdown: PageMarkdown,
): ExportFile[] {
  const pages = [...state.pages.values()].filter(
    (page) => page.projectId === projectId && !isPageDead(state, page.id),
  );
  const children = new Map<string | null, Page[]>();
  for (const page of pages) {
    const parent =
      page.parentId !== null && pages.some((p) => p.id === page.parentId) ? page.parentId : null;
    children.set(parent, [...(children.get(parent) ?? []), page]);
  }
  const files: ExportFile[] = [];
  const walk = (parentId: string | null, at: string) => {
    const name = namer();
    for (const page of (children.get(parentId) ?? []).sort(byOrder)) {
      const title = page.title.trim() || "Untitled";
      const base = name(title);
      const body = pageMarkdown(page.content).trim();
      files.push({
        path: `${at}/${base}.md`,
        text: `# ${title}\n${body === "" ? "" : `\n${body}\n`}`,
      });
      walk(page.id, `${at}/${base}`);
    }
  };
  walk(null, folder);
  return files;
}

function projectFiles(
  state: State,
  node: ProjectTreeNode,
  folder: string,
  tasks: Task[],
  pageMarkdown: PageMarkdown,
): ExportFile[] {
  const { project } = node;
  const files: ExportFile[] = [
    { path: `${folder}/${fileName(project.name)}.md`, text: projectFile(state, project, tasks) },
    ...pageFiles(state, `${folder}/Pages`, project.id, pageMarkdown),
  ];
  const name = namer();
  name("Pages");
  name(project.name);
  for (const child of node.children) {
    files.push(
      ...projectFiles(state, child, `${folder}/${name(child.project.name)}`, tasks, pageMarkdown),
    );
  }
  return files;
}

function findNode(nodes: ProjectTreeNode[], id: string): ProjectTreeNode | null {
  for (const node of nodes) {
    if (node.project.id === id) return node;
    const found = findNode(node.children, id);
    if (found) return found;
  }
  return null;
}

/** The files of one active project (null: everything), paths relative to the chosen folder. */
export function markdownExport(
  state: State,
  projectId: string | null,
  pageMarkdown: PageMarkdown,
): ExportFile[] {
  const tree = projectTree(state);
  const tasks = liveTasks(state);
  if (projectId !== null) {
    const node = findNode(tree, projectId);
    if (!node) throw new Error("Project not found");
    return projectFiles(state, node, fileName(node.project.name), tasks, pageMarkdown);
  }
  const inbox = tasks.filter((task) => task.projectId === null);
  const files: ExportFile[] = [
    { path: "Inbox.md", text: `# Inbox\n${inbox.length > 0 ? `\n${taskList(inbox)}\n` : ""}` },
    ...pageFiles(state, "Pages", null, pageMarkdown),
  ];
  const name = namer();
  name("Pages");
  name("Inbox.md");
  for (const node of tree) {
    files.push(...projectFiles(state, node, name(node.project.name), tasks, pageMarkdown));
  }
  return files;
}
