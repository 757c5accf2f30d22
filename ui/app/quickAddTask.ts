// Turns a typed quick-add line into the new task, with the view's project and
// section and the overrides of the quick-add controls.
import { applyDueOverride, readQuickAdd } from "../dates";
import type { DueValue, PhraseSpan, Priority } from "../dates/types";
import type { Project, State } from "../domain/entities";
import { projectLookup } from "../domain/projectHierarchy";
import type { NewTask } from "../domain/taskOperations";

export interface QuickAddOverrides {
  priority?: Priority | null;
  /** Given, even as null, it wins over the tag and the view's project. */
  projectId?: string | null;
}

export interface QuickAddInput {
  text: string;
  /** The project of the view where the line was typed. */
  projectId: string | null;
  sectionId: string | null;
  dueOverride: DueValue | null;
  overrides: QuickAddOverrides;
  description?: string;
}

// The preview reads a line at each keystroke; the projects change far less often.
const taggable = new WeakMap<State["projects"], Project[]>();

/** Tags may name only projects that are neither deleted nor archived, also by ancestry. */
function taggableProjects(state: State): Project[] {
  let projects = taggable.get(state.projects);
  if (projects === undefined) {
    const lookup = projectLookup(state);
    projects = [...state.projects.values()].filter(
      (project) => !project.deleted && !lookup.isGone(project.id) && !lookup.isArchived(project.id),
    );
    taggable.set(state.projects, projects);
  }
  return projects;
}

export function quickAddTask(state: State, input: QuickAddInput, now: Date): NewTask {
  return readQuickAddTask(state, input, now).task;
}

/** The new task and where in the line each phrase it was read from stands: the live preview. */
export function readQuickAddTask(
  state: State,
  input: QuickAddInput,
  now: Date,
): { task: NewTask; spans: PhraseSpan[] } {
  const reading = readQuickAdd(input.text, now, taggableProjects(state));
  let parsed = reading.result;
  if (input.dueOverride !== null) parsed = applyDueOverride(parsed, input.dueOverride);
  const { overrides } = input;
  const priority = overrides.priority ?? parsed.priority;
  const overridden = overrides.projectId !== undefined;
  let projectId = overridden ? (overrides.projectId ?? null) : parsed.projectId;
  if (projectId === null && !overridden) projectId = input.projectId;
  // The view's section only makes sense inside the view's own project.
  const sectionId = projectId === input.projectId ? input.sectionId : null;
  const task: NewTask = { title: parsed.title, due: parsed.due, priority, projectId, sectionId };
  if (input.description !== undefined && input.description !== "") {
    task.description = input.description;
  }
  return { task, spans: reading.spans };
}
