// A project's Notes tab: its page tree (with pages linked in from elsewhere)
// beside the selected page.
import { useEffect, useMemo, useState } from "react";
import { useTodoState } from "../../app/todoHooks";
import { flattenPageTree, pagePath, projectPageTree } from "../../domain/pageHierarchy";
import { PlusIcon } from "../controls/icons";
import { readMap, writeMapEntry } from "../controls/preferences";
import { STORAGE_KEYS } from "../controls/storageKeys";
import { PagePane } from "./PagePane";
import type { PageRowItem } from "./PageRows";
import { PageTree } from "./PageTree";
import { usePages } from "./pagesContext";
import "./notes.css";

export function NotesView({ projectId }: { projectId: string }) {
  const state = useTodoState((fields) => fields.state);
  const pages = usePages();
  const collapsed = pages.collapsed.notes;
  const [asked, setAsked] = useState<string | null>(
    () => readMap(STORAGE_KEYS.lastPage).get(projectId) ?? null,
  );

  const tree = useMemo(() => projectPageTree(state, projectId), [state, projectId]);
  const everyId = useMemo(() => new Set(flattenPageTree(tree).map((row) => row.page.id)), [tree]);
  const rows = useMemo<PageRowItem[]>(() => {
    const linked = new Map(
      tree
        .filter((root) => root.linked)
        .map((root) => {
          const home =
            root.homeProjectId === null ? undefined : state.projects.get(root.homeProjectId);
          return [root.page.id, home?.name ?? "Pages"];
        }),
    );
    return flattenPageTree(tree, collapsed).map((row) => ({
      ...row,
      linkedFrom: row.depth === 1 ? linked.get(row.page.id) : undefined,
    }));
  }, [tree, collapsed, state]);

  const selected = asked !== null && everyId.has(asked) ? asked : (rows[0]?.page.id ?? null);
  useEffect(() => {
    if (selected !== null) writeMapEntry(STORAGE_KEYS.lastPage, projectId, selected);
  }, [projectId, selected]);

  const select = (pageId: string) => {
    pages.clearPending();
    for (const ancestor of pagePath(state, pageId).slice(0, -1)) {
      pages.setCollapsed("notes", ancestor.id, false);
    }
    if (pageId !== selected) pages.leave(() => setAsked(pageId));
  };
  const newPage = () => void pages.createPage({ parentId: null, notesProjectId: projectId });

  if (rows.length === 0) {
    return (
      <div className="notes-empty">
        <div className="notes-empty-icon" aria-hidden="true">
          📝
        </div>
        <h2 className="empty-title">No notes yet</h2>
        <p className="empty-text">
          Keep plans, docs and snippets right next to this project&apos;s tasks.
        </p>
        <button type="button" className="btn primary" onClick={newPage}>
          <PlusIcon size={16} />
          New page
        </button>
      </div>
    );
  }

  return (
    <div className="notes-view">
      <nav className="notes-tree" aria-label="Pages">
        <button type="button" className="btn secondary small notes-new" onClick={newPage}>
          <PlusIcon size={14} />
          New page
        </button>
        <PageTree
          state={state}
          rows={rows}
          where="project"
          projectId={projectId}
          indent={14}
          collapsed={collapsed}
          onToggle={(id) => pages.setCollapsed("notes", id, !collapsed.has(id))}
          currentId={selected}
          onActivate={select}
          onChangeIcon={(id) => {
            select(id);
            pages.requestIcon(id);
          }}
        />
      </nav>
      <section className="notes-pane">
        {selected !== null && (
          <PagePane
            key={selected}
            pageId={selected}
            autoFocusTitle={pages.titleFocus === selected}
            iconRequest={pages.iconRequest?.pageId === selected ? pages.iconRequest.counter : 0}
            onOpenPage={(id) => (everyId.has(id) ? select(id) : pages.openPage(id))}
            onAddSubPage={(id) =>
              void pages.createPage({ parentId: id, notesProjectId: projectId })
            }
            onOpenPlace={(place) =>
              place === projectId ? select(selected) : pages.openPlace(selected, place)
            }
            onLink={pages.openLinkDialog}
          />
        )}
      </section>
    </div>
  );
}
