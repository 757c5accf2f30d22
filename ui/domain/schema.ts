// Per entity kind: its state key, the fields a record needs before it exists,
// the test each field's value must pass, and how a record is built from the
// winning values.
import type { EntityKind, JsonValue } from "../core/change";
import type { DueValue } from "../dates/types";
import { isValidDueValue } from "./dueValue";
import {
  PAGE_ICON_MAX,
  PAGE_TITLE_MAX,
  PROJECT_COLOR_MAX,
  PROJECT_DESCRIPTION_MAX,
  TASK_DESCRIPTION_MAX,
  type Page,
  type PageLink,
  type Priority,
  type Project,
  type Section,
  type State,
  type Task,
} from "./entities";
import { toJsonValue } from "./json";
import { isValidPageContent } from "./pageContent";

type FieldTest = (value: JsonValue) => boolean;

/** The winning value of a field, undefined when it has none. */
export type Winners = (field: string) => JsonValue | undefined;

export interface KindSchema<R> {
  stateKey: keyof State;
  required: readonly string[];
  fields: ReadonlyMap<string, FieldTest>;
  /** A `deleted` true marks the record deleted for good, whatever its stamp. */
  permanentDeletion: boolean;
  build(id: string, values: Winners, deletedForGood: boolean): R;
}

const isText = (value: JsonValue) => typeof value === "string";
const isNonEmptyText = (value: JsonValue) => typeof value === "string" && value !== "";
const isBoolean = (value: JsonValue) => typeof value === "boolean";
const isTextUpTo = (max: number) => (value: JsonValue) =>
  typeof value === "string" && value.length <= max;
const orNull = (test: FieldTest) => (value: JsonValue) => value === null || test(value);
const isFiniteNumber = (value: JsonValue) => typeof value === "number" && Number.isFinite(value);
const isPriority = (value: JsonValue) =>
  typeof value === "number" && Number.isInteger(value) && value >= 1 && value <= 4;

function valueOf<T>(winners: Winners, field: string, fallback: T): T {
  const value = winners(field);
  return value === undefined ? fallback : (value as T);
}

const task: KindSchema<Task> = {
  stateKey: "tasks",
  required: ["title"],
  permanentDeletion: true,
  fields: new Map([
    ["title", isNonEmptyText],
    ["projectId", orNull(isText)],
    ["sectionId", orNull(isText)],
    ["priority", isPriority],
    ["due", isValidDueValue],
    ["completedAt", orNull(isText)],
    ["createdAt", isText],
    ["deleted", isBoolean],
    ["description", isTextUpTo(TASK_DESCRIPTION_MAX)],
  ]),
  build: (id, values, deletedForGood) => ({
    id,
    title: valueOf(values, "title", ""),
    projectId: valueOf(values, "projectId", null),
    sectionId: valueOf(values, "sectionId", null),
    priority: valueOf<Priority>(values, "priority", 4),
    // The record's own copy: a view editing it cannot reach the stored winner.
    due: toJsonValue(valueOf(values, "due", null)) as DueValue | null,
    completedAt: valueOf(values, "completedAt", null),
    createdAt: valueOf(values, "createdAt", ""),
    deleted: deletedForGood || valueOf(values, "deleted", false),
    description: valueOf(values, "description", ""),
  }),
};

const project: KindSchema<Project> = {
  stateKey: "projects",
  required: ["name"],
  permanentDeletion: true,
  fields: new Map([
    ["name", isNonEmptyText],
    ["deleted", isBoolean],
    ["parentId", orNull(isText)],
    ["favorite", isBoolean],
    ["archived", isBoolean],
    ["order", orNull(isFiniteNumber)],
    ["color", orNull(isTextUpTo(PROJECT_COLOR_MAX))],
    ["description", isTextUpTo(PROJECT_DESCRIPTION_MAX)],
  ]),
  build: (id, values, deletedForGood) => ({
    id,
    name: valueOf(values, "name", ""),
    deleted: deletedForGood,
    parentId: valueOf(values, "parentId", null),
    favorite: valueOf(values, "favorite", false),
    archived: valueOf(values, "archived", false),
    order: valueOf(values, "order", null),
    color: valueOf(values, "color", null),
    description: valueOf(values, "description", ""),
  }),
};

const section: KindSchema<Section> = {
  stateKey: "sections",
  required: ["name"],
  permanentDeletion: true,
  fields: new Map([
    ["name", isNonEmptyText],
    ["projectId", isText],
    ["createdAt", isText],
    ["deleted", isBoolean],
  ]),
  build: (id, values, deletedForGood) => ({
    id,
    name: valueOf(values, "name", ""),
    projectId: valueOf(values, "projectId", ""),
    createdAt: valueOf(values, "createdAt", ""),
    deleted: deletedForGood,
  }),
};

const page: KindSchema<Page> = {
  stateKey: "pages",
  required: ["title"],
  permanentDeletion: true,
  fields: new Map([
    ["projectId", orNull(isText)],
    ["parentId", orNull(isText)],
    ["title", isTextUpTo(PAGE_TITLE_MAX)],
    ["icon", orNull(isTextUpTo(PAGE_ICON_MAX))],
    ["content", isValidPageContent],
    ["order", orNull(isFiniteNumber)],
    ["createdAt", isText],
    ["deleted", isBoolean],
  ]),
  build: (id, values, deletedForGood) => ({
    id,
    projectId: valueOf(values, "projectId", null),
    parentId: valueOf(values, "parentId", null),
    title: valueOf(values, "title", ""),
    icon: valueOf(values, "icon", null),
    content: valueOf(values, "content", ""),
    order: valueOf(values, "order", null),
    createdAt: valueOf(values, "createdAt", ""),
    deleted: deletedForGood,
  }),
};

// A link can be removed and made again, so its `deleted` is plain last-writer-wins.
const pageLink: KindSchema<PageLink> = {
  stateKey: "pageLinks",
  required: ["pageId", "projectId"],
  permanentDeletion: false,
  fields: new Map([
    ["pageId", isNonEmptyText],
    ["projectId", isNonEmptyText],
    ["deleted", isBoolean],
  ]),
  build: (id, values) => ({
    id,
    pageId: valueOf(values, "pageId", ""),
    projectId: valueOf(values, "projectId", ""),
    deleted: valueOf(values, "deleted", false),
  }),
};

export const SCHEMAS: {
  readonly [K in EntityKind]: KindSchema<Task | Project | Section | Page | PageLink>;
} = { task, project, section, page, pagelink: pageLink };
