// The frame's side of pages: opening a page as the main view or in its
// project's notes, creating pages, the page dialogs (move, link, home, delete),
// the collapsed rows of the page trees and the tab each project shows.
import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
  type RefObject,
} from "react";
import { useTodoActions, useTodoState } from "../../app/todoHooks";
import { isPageDead } from "../../domain/pageHierarchy";
import { ConfirmDialog } from "../controls/ConfirmDialog";
import { lazyView } from "../controls/lazyView";
import { readMap, readSet, writeMapEntry, writeSet } from "../controls/preferences";
import { STORAGE_KEYS } from "../controls/storageKeys";
import {
  PagesContext,
  type NewPagePlace,
  type PageRequest,
  type PagesControl,
  type PageTreeName,
  type ProjectTab,
} from "./pagesContext";
import { holdKeys } from "../controls/typeAhead";
import { deletePageMessage } from "./pageWords";

const LinkPageDialog = lazyView(() =>
  import("./LinkPageDialog").then((m) => m.LinkPageDialog),
).View;
const MovePageDialog = lazyView(() =>
  import("./MovePageDialog").then((m) => m.MovePageDialog),
).View;
const PageHomeDialog = lazyView(() =>
  import("./PageHomeDialog").then((m) => m.PageHomeDialog),
).View;

export interface PagesProviderProps {
  /** Runs a change of what is shown once pending page saves allow it. */
  leave: (apply: () => void) => void;
  showPage: (pageId: string) => void;
  showProject: (projectId: string) => void;
  /** Filled with the control, for the frame itself. */
  pagesRef?: RefObject<PagesControl | null>;
  children: ReactNode;
}

type DialogKind = "move" | "link" | "home" | "delete";
type Dialog = { kind: DialogKind; pageId: string; returnTo: HTMLElement | null };

const COLLAPSED_KEYS: Record<PageTreeName, string> = {
  sidebar: STORAGE_KEYS.collapsedSidebarPages,
  notes: STORAGE_KEYS.collapsedPages,
};

export function PagesProvider({
  leave,
  showPage,
  showProject,
  pagesRef,
  children,
}: PagesProviderProps) {
  const actions = useTodoActions();
  const state = useTodoState((fields) => fields.state);
  const [collapsed, setCollapsedSets] = useState(() => ({
    sidebar: readSet(COLLAPSED_KEYS.sidebar) as ReadonlySet<string>,
    notes: readSet(COLLAPSED_KEYS.notes) as ReadonlySet<string>,
  }));
  const [tabs, setTabs] = useState<ReadonlyMap<string, ProjectTab>>(new Map());
  const [requests, setRequests] = useState<ReadonlyMap<string, PageRequest>>(new Map());
  const [titleFocus, setTitleFocus] = useState<string | null>(null);
  const [iconRequest, setIconRequest] = useState<PagesControl["iconRequest"]>(null);
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const counter = useRef(0);
  /** Runs once the tab chosen last is drawn. */
  const afterTab = useRef<(() => void) | null>(null);
  useEffect(() => {
    const run = afterTab.current;
    afterTab.current = null;
    run?.();
  }, [tabs]);
  const latest = useRef({ state, leave, showPage, showProject });
  useEffect(() => {
    latest.current = { state, leave, showPage, showProject };
  });

  const setCollapsed = useCallback((tree: PageTreeName, pageId: string, on: boolean) => {
    setCollapsedSets((was) => {
      if (was[tree].has(pageId) === on) return was;
      const next = new Set(was[tree]);
      if (on) next.add(pageId);
      else next.delete(pageId);
      writeSet(COLLAPSED_KEYS[tree], next);
      return { ...was, [tree]: next };
    });
  }, []);

  const control = useMemo<PagesControl>(() => {
    const recordTab = (projectId: string, tab: ProjectTab) => {
      setTabs((was) => new Map(was).set(projectId, tab));
      writeMapEntry(STORAGE_KEYS.projectTab, projectId, tab === "notes" ? "notes" : null);
    };
    // The Notes view reads the last page when it opens, and remounts on each new request.
    const request = (projectId: string, pageId: string) => {
      writeMapEntry(STORAGE_KEYS.lastPage, projectId, pageId);
      counter.current += 1;
      const next = { pageId, counter: counter.current };
      setRequests((was) => new Map(was).set(projectId, next));
    };
    const openDialog = (kind: DialogKind, pageId: string, returnTo?: HTMLElement | null) =>
      setDialog({
        kind,
        pageId,
        returnTo:
          returnTo === undefined ? (document.activeElement as HTMLElement | null) : returnTo,
      });
    const openPage = (pageId: string) => latest.current.showPage(pageId);
    const openPageInNotes = (pageId: string, projectId?: string) => {
      const target = projectId ?? latest.current.state.pages.get(pageId)?.projectId ?? null;
      if (target === null) {
        openPage(pageId);
        return;
      }
      recordTab(target, "notes");
      request(target, pageId);
      latest.current.showProject(target);
    };
    const create = async ({ parentId, notesProjectId }: NewPagePlace) => {
      const parent = parentId === null ? undefined : latest.current.state.pages.get(parentId);
      const home = parent ? parent.projectId : notesProjectId;
      // Typing goes on while the page is made: the new page's title takes it.
      const dropTyped = holdKeys();
      const id = await actions.addPage(home, "", { parentId });
      if (id === null) {
        dropTyped();
        return null;
      }
      if (parentId !== null)
        setCollapsed(notesProjectId === null ? "sidebar" : "notes", parentId, false);
      setTitleFocus(id);
      setIconRequest(null);
      if (notesProjectId !== null) request(notesProjectId, id);
      else openPage(id);
      return id;
    };
    return {
      collapsed,
      setCollapsed,
      openPage,
      openPageInNotes,
      openPlace: (pageId, projectId) =>
        projectId === null ? openPage(pageId) : openPageInNotes(pageId, projectId),
      createPage: (place) =>
        new Promise((resolve) => latest.current.leave(() => resolve(create(place)))),
      titleFocus,
      iconRequest,
      requestIcon: (pageId) => {
        counter.current += 1;
        setTitleFocus(null);
        setIconRequest({ pageId, counter: counter.current });
      },
      clearPending: () => {
        setTitleFocus(null);
        setIconRequest(null);
      },
      openMoveDialog: (pageId, returnTo) => openDialog("move", pageId, returnTo),
      openLinkDialog: (pageId, returnTo) => openDialog("link", pageId, returnTo),
      openHomeDialog: (pageId, returnTo) => openDialog("home", pageId, returnTo),
      askDelete: (pageId, returnTo) => openDialog("delete", pageId, returnTo),
      tabOf: (projectId) =>
        tabs.get(projectId) ??
        (readMap(STORAGE_KEYS.projectTab).get(projectId) === "notes" ? "notes" : "tasks"),
      chooseTab: (projectId, tab, then) =>
        latest.current.leave(() => {
          afterTab.current = then ?? null;
          recordTab(projectId, tab);
        }),
      requestOf: (projectId) => requests.get(projectId) ?? null,
      leave: (apply) => latest.current.leave(apply),
    };
  }, [actions, collapsed, setCollapsed, tabs, requests, titleFocus, iconRequest]);

  useEffect(() => {
    if (pagesRef) pagesRef.current = control;
  }, [pagesRef, control]);

  // A dialog goes with its page.
  const live =
    dialog !== null && state.pages.has(dialog.pageId) && !isPageDead(state, dialog.pageId);
  if (dialog !== null && !live) setDialog(null);
  const shown = live ? dialog : null;
  const close = () => {
    dialog?.returnTo?.focus();
    setDialog(null);
  };

  return (
    <PagesContext value={control}>
      {children}
      {shown?.kind === "move" && (
        <MovePageDialog
          state={state}
          pageId={shown.pageId}
          onMove={(parentId) => void actions.movePage(shown.pageId, parentId)}
          onClose={close}
        />
      )}
      {shown?.kind === "home" && (
        <PageHomeDialog
          state={state}
          pageId={shown.pageId}
          onMove={(projectId) => void actions.setPageHome(shown.pageId, projectId)}
          onClose={close}
        />
      )}
      {shown?.kind === "link" && (
        <LinkPageDialog
          state={state}
          pageId={shown.pageId}
          onSave={async ({ link, unlink }) => {
            for (const projectId of link) await actions.linkPage(shown.pageId, projectId);
            for (const projectId of unlink) await actions.unlinkPage(shown.pageId, projectId);
          }}
          onClose={close}
        />
      )}
      {shown?.kind === "delete" && (
        <ConfirmDialog
          message={deletePageMessage(state, shown.pageId)}
          confirmLabel="Delete page"
          onCancel={close}
          onConfirm={() => {
            close();
            void actions.deletePage(shown.pageId);
          }}
        />
      )}
    </PagesContext>
  );
}
