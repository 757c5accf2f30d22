// A page tree with its row menus and renaming in place; the sidebar's
// "Pages" list and a project's Notes tree are both one of these.
import { useState } from "react";
import { useTodoActions } from "../../app/todoHooks";
import type { State } from "../../domain/entities";
import { MAX_PAGE_DEPTH, pagePath } from "../../domain/pageHierarchy";
import { LinkIcon } from "../controls/icons";
import { RowActionsMenu, type RowMenuAnchor, type RowMenuItem } from "../controls/RowActionsMenu";
import { copyLink } from "../links/clipboard";
import { PAGE_ACTION_LABELS, pageMenuGroups, type PageAction } from "./pageMenu";
import { PageRows, type PageRowItem } from "./PageRows";
import { usePages } from "./pagesContext";
import { displayedTitle } from "./pageTitle";

export interface PageTreeProps {
  state: State;
  rows: readonly PageRowItem[];
  where: "sidebar" | "project";
  /** The project whose Notes tree this is. */
  projectId: string | null;
  indent: number;
  collapsed: ReadonlySet<string>;
  onToggle: (pageId: string) => void;
  currentId: string | null;
  onActivate: (pageId: string) => void;
  onChangeIcon: (pageId: string) => void;
}

export function PageTree(props: PageTreeProps) {
  const { state, rows, where, projectId } = props;
  const actions = useTodoActions();
  const pages = usePages();
  const [menu, setMenu] = useState<{ pageId: string; anchor: RowMenuAnchor } | null>(null);
  const [renamingId, setRenamingId] = useState<string | null>(null);

  const listed = (id: string | null) => id !== null && rows.some((row) => row.page.id === id);
  const menuRow = menu ? rows.find((row) => row.page.id === menu.pageId) : undefined;

  const run = (action: PageAction, pageId: string, returnTo: HTMLElement | null) => {
    const page = state.pages.get(pageId);
    if (!page) return;
    switch (action) {
      case "newSubPage":
        void pages.createPage({ parentId: pageId, notesProjectId: projectId });
        break;
      case "rename":
        setRenamingId(pageId);
        break;
      case "icon":
        props.onChangeIcon(pageId);
        break;
      case "move":
        pages.openMoveDialog(pageId, returnTo);
        break;
      case "copyLink":
        void copyLink(pageId, actions.notify);
        break;
      case "link":
        pages.openLinkDialog(pageId, returnTo);
        break;
      case "moveHome":
        pages.openHomeDialog(pageId, returnTo);
        break;
      case "unlink":
        if (projectId !== null) void actions.unlinkPage(pageId, projectId);
        break;
      case "delete":
        pages.askDelete(pageId, returnTo);
        break;
    }
  };

  const groups = (row: PageRowItem, returnTo: HTMLElement | null): RowMenuItem[][] =>
    pageMenuGroups({
      where,
      linked: row.linkedFrom !== undefined,
      root: row.page.parentId === null,
      canAddSubPage: pagePath(state, row.page.id).length < MAX_PAGE_DEPTH,
    }).map((group) =>
      group.map((action) => ({
        label: PAGE_ACTION_LABELS[action],
        danger: action === "delete",
        icon: action === "copyLink" ? <LinkIcon size={16} /> : undefined,
        onSelect: () => run(action, row.page.id, returnTo),
      })),
    );

  return (
    <>
      <PageRows
        rows={rows}
        indent={props.indent}
        collapsed={props.collapsed}
        onToggle={props.onToggle}
        currentId={props.currentId}
        onActivate={props.onActivate}
        renamingId={listed(renamingId) ? renamingId : null}
        onRenameStart={setRenamingId}
        onRenameEnd={(pageId, value) => {
          setRenamingId(null);
          const page = state.pages.get(pageId);
          if (page && value !== null && value !== "" && value !== page.title) {
            void actions.updatePage(pageId, { title: value });
          }
        }}
        menuOpenId={menuRow ? menuRow.page.id : null}
        onMenu={(pageId, anchor) =>
          setMenu((open) => (open?.pageId === pageId ? null : { pageId, anchor }))
        }
      />
      {menu && menuRow && (
        <RowActionsMenu
          name={displayedTitle(menuRow.page)}
          anchor={menu.anchor}
          groups={groups(menuRow, menu.anchor.returnTo ?? null)}
          onClose={() => setMenu(null)}
        />
      )}
    </>
  );
}
