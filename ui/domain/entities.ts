// The five entity records and the state that holds them, as rebuilt from the change log.
import type { DueValue } from "../dates/types";

export type Priority = 1 | 2 | 3 | 4;

export interface Task {
  id: string;
  title: string;
  projectId: string | null;
  sectionId: string | null;
  priority: Priority;
  due: DueValue | null;
  completedAt: string | null;
  createdAt: string;
  deleted: boolean;
  description: string;
}

export interface Project {
  id: string;
  name: string;
  deleted: boolean;
  parentId: string | null;
  favorite: boolean;
  archived: boolean;
  order: number | null;
  color: string | null;
  description: string;
}

export interface Section {
  id: string;
  name: string;
  projectId: string;
  createdAt: string;
  deleted: boolean;
}

export interface Page {
  id: string;
  projectId: string | null;
  parentId: string | null;
  title: string;
  icon: string | null;
  content: string;
  order: number | null;
  createdAt: string;
  deleted: boolean;
}

/** A root page shown in a second project besides its own. */
export interface PageLink {
  id: string;
  pageId: string;
  projectId: string;
  deleted: boolean;
}

/** Every record ever created, deleted ones included with `deleted` true. */
export interface State {
  tasks: ReadonlyMap<string, Task>;
  projects: ReadonlyMap<string, Project>;
  sections: ReadonlyMap<string, Section>;
  pages: ReadonlyMap<string, Page>;
  pageLinks: ReadonlyMap<string, PageLink>;
}

export function emptyState(): State {
  return {
    tasks: new Map(),
    projects: new Map(),
    sections: new Map(),
    pages: new Map(),
    pageLinks: new Map(),
  };
}

export const TASK_DESCRIPTION_MAX = 5000;
export const PROJECT_DESCRIPTION_MAX = 500;
export const PROJECT_COLOR_MAX = 64;
export const PAGE_TITLE_MAX = 200;
export const PAGE_ICON_MAX = 16;
