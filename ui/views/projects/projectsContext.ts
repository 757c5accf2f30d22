// What the sidebar and the project view ask of the project dialogs, and the
// collapsed rows of the sidebar tree (the dialogs and drops expand parents).
import { createContext, useContext } from "react";

export type Placement = { where: "above" | "below"; referenceId: string };

export interface ProjectsControl {
  collapsed: ReadonlySet<string>;
  setCollapsed(id: string, collapsed: boolean): void;
  openAdd(parentId: string | null, returnTo: HTMLElement | null, placement?: Placement): void;
  openEdit(projectId: string, returnTo: HTMLElement | null): void;
  openMove(projectId: string, returnTo: HTMLElement | null): void;
  askDelete(projectId: string, returnTo: HTMLElement | null): void;
}

export const ProjectsContext = createContext<ProjectsControl | null>(null);

export function useProjects(): ProjectsControl {
  const control = useContext(ProjectsContext);
  if (control === null) throw new Error("useProjects must be used inside ProjectsProvider");
  return control;
}
