// The window's frame: sidebar and main area. It decides which view shows and
// puts together the concerns that live in their own hooks: the history, the
// quick-add focus, the sidebar width, the keys, the links and the confirmation.
import "./frame.css";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useTodoActions, useTodoState } from "../../app/todoHooks";
import type { Platform } from "../../core/platform";
import { ConfirmDialog } from "../controls/ConfirmDialog";
import { lazyView, prefetchViewsWhenIdle } from "../controls/lazyView";
import { OverlayContext, OverlayRegistry } from "../controls/overlays";
import { leave } from "../controls/pageSaves";
import { STORAGE_KEYS } from "../controls/storageKeys";
import { usePreferenceSet } from "../controls/usePreferenceSet";
import { TaskEditor } from "../editor/TaskEditor";
import { KeyActionContext, KeyActionRegistry } from "../keys/keyActions";
import { LinkOpenerContext } from "../links/linkOpenerContext";
import { ViewProviders } from "../notes/ViewProviders";
import type { SearchResult } from "../search/SearchPalette";
import type { RowHandlers } from "../tasks/rowHandlers";
import { NEW_TASK_EVENT } from "./CommandLineRunner";
import { Finders, type FindersHandle } from "./Finders";
import { MainView } from "./MainView";
import { Sidebar } from "./Sidebar";
import { SidebarHandle } from "./SidebarHandle";
import { Toast } from "./Toast";
import { TopBar } from "./TopBar";
import { useConfirm } from "./useConfirm";
import { useFrameKeys, type FrameKeyState } from "./useFrameKeys";
import { useLinkOpener, type LinkTarget } from "./useLinkOpener";
import { useQuickAddFocus } from "./useQuickAddFocus";
import { useSidebarWidth } from "./useSidebarWidth";
import { useViewEntry } from "./useViewEntries";
import { FIRST_ROW, useTaskSelection, type ChosenRow } from "./useTaskSelection";
import { useViewHistory } from "./useViewHistory";
import { viewContent, viewCounts } from "./viewContent";

const Settings = lazyView(() => import("../settings/SettingsDialog").then((m) => m.SettingsDialog));

export function AppFrame({ platform }: { platform: Platform }) {
  const state = useTodoState((fields) => fields.state);
  const today = useTodoState((fields) => fields.today);
  const ready = useTodoState((fields) => fields.ready);
  const { complete, notify, undo } = useTodoActions();
  const [chosenRow, setChosenRow] = useState<ChosenRow>(FIRST_ROW);
  const { effective, version, canGoBack, canGoForward, goTo, step } = useViewHistory(state, () =>
    setChosenRow(FIRST_ROW),
  );
  const entry = useViewEntry(effective);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const finders = useRef<FindersHandle>(null);
  const [collapsedSections, toggleSection] = usePreferenceSet(STORAGE_KEYS.collapsedSections);
  const [confirm, setConfirm] = useConfirm();
  const [overlays] = useState(() => new OverlayRegistry());
  const [keyActions] = useState(() => new KeyActionRegistry());
  const { quickAddRef, viewAddRef, pagesRef, focusQuickAdd } = useQuickAddFocus(effective, goTo);
  const sidebar = useSidebarWidth();

  const content = useMemo(
    () => viewContent(effective, state, today, collapsedSections),
    [effective, state, today, collapsedSections],
  );
  const { selection, select } = useTaskSelection(content.visible, chosenRow, setChosenRow);
  const counts = useMemo(() => viewCounts(state, today), [state, today]);
  // A mark on the page's timeline, where profilers and the start-up benchmark read it.
  // The views off the first screen load after it, so opening one later does not wait.
  useEffect(() => {
    if (!ready) return;
    performance.mark("tallyfern:state-loaded");
    // A task queued from the next animation frame runs once that frame has been painted.
    requestAnimationFrame(() => setTimeout(() => performance.mark("tallyfern:state-painted")));
    prefetchViewsWhenIdle();
  }, [ready]);

  const [editingId, setEditingId] = useState<string | null>(null);
  // A task deleted meanwhile (here or by a sync) closes its editor.
  const found = editingId === null ? undefined : state.tasks.get(editingId);
  const editing = found && !found.deleted ? found : undefined;
  const openEditor = useCallback((taskId: string) => setEditingId(taskId), []);
  const handlers: RowHandlers = useMemo(
    () => ({ onSelect: select, onOpen: openEditor, onComplete: (id) => void complete(id) }),
    [select, openEditor, complete],
  );
  const openResult = (result: SearchResult) => {
    if (result.kind === "task") openEditor(result.id);
    else if (result.kind !== "place") goTo({ kind: result.kind, id: result.id });
    else if (result.id === "settings") setSettingsOpen(true);
    else goTo({ kind: result.id });
  };

  // What the window-level handlers read: always this render's values.
  const thisRender: FrameKeyState & LinkTarget & { settingsOpen: boolean } = {
    state,
    settingsOpen,
    content,
    selection,
    handlers,
    editorOpen: editing !== undefined,
    step,
    focusQuickAdd,
    select,
    closeEditor: () => setEditingId(null),
    openPage: (id) => {
      setEditingId(null);
      goTo({ kind: "page", id });
    },
    notify,
    undo: () => void undo(),
    openSearch: () => finders.current?.open("search"),
    openShortcuts: () => finders.current?.open("shortcuts"),
    go: (kind) => goTo({ kind }),
  };
  const latest = useRef(thisRender);
  useEffect(() => {
    latest.current = thisRender;
  });
  useFrameKeys(platform, overlays, keyActions, latest);
  // `tallyfern --new-task` (the desktop entry's New task) ends in quick add, over anything open.
  // A window started hidden lays nothing out until it shows, so the focus waits for that.
  useEffect(() => {
    let frame = 0;
    const focus = () => {
      frame = requestAnimationFrame(() => latest.current.focusQuickAdd());
    };
    const onShown = () => {
      if (document.visibilityState !== "visible") return;
      document.removeEventListener("visibilitychange", onShown);
      focus();
    };
    const newTask = () => {
      setSettingsOpen(false);
      latest.current.closeEditor();
      if (document.visibilityState === "visible") focus();
      else document.addEventListener("visibilitychange", onShown);
    };
    window.addEventListener(NEW_TASK_EVENT, newTask);
    return () => {
      cancelAnimationFrame(frame);
      document.removeEventListener("visibilitychange", onShown);
      window.removeEventListener(NEW_TASK_EVENT, newTask);
    };
  }, []);
  const linkOpener = useLinkOpener(latest);

  return (
    <OverlayContext value={overlays}>
      <KeyActionContext value={keyActions}>
        <LinkOpenerContext value={linkOpener}>
          <ViewProviders
            leave={leave}
            showPage={(id) => goTo({ kind: "page", id })}
            showProject={(id) => goTo({ kind: "project", id })}
            pagesRef={pagesRef}
          >
            <div className="app">
              <Sidebar
                effective={effective}
                state={state}
                today={today}
                counts={counts}
                onGo={goTo}
                onAddTask={focusQuickAdd}
                onOpenSettings={() => setSettingsOpen(true)}
              />
              <SidebarHandle
                width={sidebar.width}
                windowWidth={sidebar.windowWidth}
                onPreview={sidebar.preview}
                onCommit={sidebar.choose}
              />
              <main className="main" aria-busy={!ready}>
                <TopBar
                  effective={effective}
                  state={state}
                  canGoBack={canGoBack}
                  canGoForward={canGoForward}
                  onStep={step}
                  onGo={goTo}
                />
                <div className="view" key={version}>
                  <MainView
                    view={effective}
                    content={content}
                    selection={selection}
                    handlers={handlers}
                    entry={entry}
                    quickAddRef={quickAddRef}
                    viewAddRef={viewAddRef}
                    onToggleSection={toggleSection}
                    onConfirm={setConfirm}
                  />
                </div>
              </main>
              <Toast onOpenProject={(id) => goTo({ kind: "project", id })} />
              {editing && (
                <TaskEditor key={editing.id} task={editing} onClose={() => setEditingId(null)} />
              )}
              <Finders ref={finders} keyActions={keyActions} onChoose={openResult} />
              {settingsOpen && (
                <Settings.View platform={platform} onClose={() => setSettingsOpen(false)} />
              )}
              {confirm && (
                <ConfirmDialog
                  message={confirm.message}
                  confirmLabel={confirm.confirmLabel}
                  onCancel={() => setConfirm(null)}
                  onConfirm={() => {
                    setConfirm(null);
                    confirm.onConfirm();
                  }}
                />
              )}
            </div>
          </ViewProviders>
        </LinkOpenerContext>
      </KeyActionContext>
    </OverlayContext>
  );
}
