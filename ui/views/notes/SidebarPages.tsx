// The sidebar's "Pages" list: the pages of no project, as a tree.
import { useEffect, useMemo, useRef } from "react";
import type { State } from "../../domain/entities";
import { flattenPageTree, pagePath, projectPageTree } from "../../domain/pageHierarchy";
import { PlusIcon } from "../controls/icons";
import { PageTree } from "./PageTree";
import { usePages } from "./pagesContext";
import "./notes.css";

export interface SidebarPagesProps {
  state: State;
  /** The page the main area shows, if any. */
  currentPageId: string | null;
}

export function SidebarPages({ state, currentPageId }: SidebarPagesProps) {
  const pages = usePages();
  const collapsed = pages.collapsed.sidebar;
  const { setCollapsed } = pages;
  const tree = useMemo(() => projectPageTree(state, null), [state]);
  const rows = useMemo(() => flattenPageTree(tree, collapsed), [tree, collapsed]);

  // When a page of this list is shown, its ancestors open once; they may be closed again.
  const expandedFor = useRef<string | null>(null);
  useEffect(() => {
    if (currentPageId === null || expandedFor.current === currentPageId) return;
    const page = state.pages.get(currentPageId);
    if (!page || page.projectId !== null) return;
    expandedFor.current = currentPageId;
    for (const ancestor of pagePath(state, currentPageId).slice(0, -1)) {
      setCollapsed("sidebar", ancestor.id, false);
    }
  }, [currentPageId, state, setCollapsed]);

  return (
    <div className="sidebar-group">
      <div className="sidebar-heading-row">
        <h2 className="sidebar-heading">Pages</h2>
        <button
          type="button"
          className="icon-button"
          aria-label="Add page"
          title="Add page"
          onClick={() => void pages.createPage({ parentId: null, notesProjectId: null })}
        >
          <PlusIcon size={16} />
        </button>
      </div>
      <PageTree
        state={state}
        rows={rows}
        where="sidebar"
        projectId={null}
        indent={16}
        collapsed={collapsed}
        onToggle={(id) => setCollapsed("sidebar", id, !collapsed.has(id))}
        currentId={currentPageId}
        onActivate={(id) => pages.openPage(id)}
        onChangeIcon={(id) => {
          pages.requestIcon(id);
          pages.openPage(id);
        }}
      />
    </div>
  );
}
