// Which actions a page's menu offers, by where the page is listed.
export type PageAction =
  | "newSubPage"
  | "rename"
  | "icon"
  | "move"
  | "copyLink"
  | "link"
  | "moveHome"
  | "unlink"
  | "delete";

export const PAGE_ACTION_LABELS: Record<PageAction, string> = {
  newSubPage: "New sub-page",
  rename: "Rename",
  icon: "Change icon",
  move: "Move to…",
  copyLink: "Copy link",
  link: "Link to project…",
  moveHome: "Move to project…",
  unlink: "Unlink from this project",
  delete: "Delete",
};

export interface PageMenuPlace {
  where: "sidebar" | "project";
  /** Shown in this project through a page link. */
  linked: boolean;
  root: boolean;
  /** Its depth, counting itself, is below the limit. */
  canAddSubPage: boolean;
}

export function pageMenuGroups({
  where,
  linked,
  root,
  canAddSubPage,
}: PageMenuPlace): PageAction[][] {
  const first: PageAction[] = canAddSubPage ? ["newSubPage"] : [];
  if (where === "project" && linked) {
    return [first, ["rename", "icon"], ["copyLink"], ["unlink"], ["delete"]];
  }
  return [
    first,
    where === "project" ? ["rename", "icon", "move"] : ["rename", "icon"],
    ["copyLink"],
    root ? ["link", "moveHome"] : [],
    ["delete"],
  ];
}
