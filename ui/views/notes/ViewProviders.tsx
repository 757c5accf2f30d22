// What the frame wraps its sidebar and views in: the project dialogs and
// tree state, and the pages' navigation, dialogs and tabs.
import type { ReactNode, RefObject } from "react";
import { ProjectsProvider } from "../projects/ProjectsProvider";
import type { PagesControl } from "./pagesContext";
import { PagesProvider, type PagesProviderProps } from "./PagesProvider";

export interface ViewProvidersProps extends Omit<PagesProviderProps, "children"> {
  /** Lets the frame reach the pages' control (the q key switches a project to its tasks). */
  pagesRef: RefObject<PagesControl | null>;
  children: ReactNode;
}

export function ViewProviders({ children, ...pages }: ViewProvidersProps) {
  return (
    <ProjectsProvider>
      <PagesProvider {...pages}>{children}</PagesProvider>
    </ProjectsProvider>
  );
}
