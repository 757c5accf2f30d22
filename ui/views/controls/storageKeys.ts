// Every device preference of the interface lives in local storage under one of these keys.

export const STORAGE_KEYS = {
  sidebarWidth: "tallyfern.sidebar-width",
  sidebarHidden: "tallyfern.sidebar-hidden",
  theme: "tallyfern.theme",
  scheme: "tallyfern.scheme",
  textSize: "tallyfern.text-size",
  collapsedProjects: "tallyfern.collapsedProjects",
  archivedGroupOpen: "tallyfern.archivedGroupOpen",
  collapsedSections: "tallyfern.collapsedSections",
  completedCollapsed: "tallyfern.completedCollapsed",
  projectTab: "tallyfern.projectTab",
  lastPage: "tallyfern.lastPage",
  collapsedPages: "tallyfern.collapsedPages",
  collapsedSidebarPages: "tallyfern.collapsedSidebarPages",
  planPanelOpen: "tallyfern.planPanelOpen",
  collapsedPlanGroups: "tallyfern.collapsedPlanGroups",
} as const;
