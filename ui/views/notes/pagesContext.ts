// What the page lists, the Notes tab and later views ask of the frame: the
// navigation callbacks, creating pages, the page dialogs and the project tabs.
import { createContext, useContext } from "react";

export type ProjectTab = "tasks" | "notes";

/** A page the Notes view of a project is asked to select; each ask has a new counter. */
export interface PageRequest {
  pageId: string;
  counter: number;
}

export interface NewPagePlace {
  parentId: string | null;
  /** The project whose Notes view asks; the page then opens there. */
  notesProjectId: string | null;
}

export type PageTreeName = "sidebar" | "notes";

export interface PagesControl {
  /** Collapsed rows of the sidebar list and of every project's Notes tree. */
  collapsed: Record<PageTreeName, ReadonlySet<string>>;
  setCollapsed(tree: PageTreeName, pageId: string, collapsed: boolean): void;
  /** Shows the page as the main view. */
  openPage(pageId: string): void;
  /** Shows the page in its project's Notes tab (or in the given project's). */
  openPageInNotes(pageId: string, projectId?: string): void;
  /** A place of a page: null shows it as the main view, a project in that project's notes. */
  openPlace(pageId: string, projectId: string | null): void;
  /** Resolves with the new page's id, or null when it was refused. */
  createPage(place: NewPagePlace): Promise<string | null>;
  /** The page whose title takes the focus once it shows (just created). */
  titleFocus: string | null;
  /** Bumped for a page when "Change icon" was chosen for it. */
  iconRequest: { pageId: string; counter: number } | null;
  requestIcon(pageId: string): void;
  clearPending(): void;
  /** `returnTo` gets the focus back when the dialog closes; else the element that has it now. */
  openMoveDialog(pageId: string, returnTo?: HTMLElement | null): void;
  openLinkDialog(pageId: string, returnTo?: HTMLElement | null): void;
  openHomeDialog(pageId: string, returnTo?: HTMLElement | null): void;
  askDelete(pageId: string, returnTo?: HTMLElement | null): void;
  tabOf(projectId: string): ProjectTab;
  /** `then` runs once the chosen tab is drawn. */
  chooseTab(projectId: string, tab: ProjectTab, then?: () => void): void;
  requestOf(projectId: string): PageRequest | null;
  /** Runs a change of what is shown once pending page saves allow it. */
  leave(apply: () => void): void;
}

export const PagesContext = createContext<PagesControl | null>(null);

export function usePages(): PagesControl {
  const control = useContext(PagesContext);
  if (control === null) throw new Error("usePages must be used inside PagesProvider");
  return control;
}
