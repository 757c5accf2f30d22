// The window's frame: sidebar and main area. It decides which view shows,
// keeps the history, routes the window-level keys, shows the toast, and hands
// the link opener to every view.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { isPageDead } from "../../domain/pageHierarchy";
import { useTodoActions, useTodoState } from "../../app/todoHooks";
import { ConfirmDialog } from "../controls/ConfirmDialog";
import type { ConfirmRequest } from "../controls/confirmRequest";
import { OverlayContext, OverlayRegistry } from "../controls/overlays";
import { readFlag, writeFlag } from "../controls/preferences";
import { STORAGE_KEYS } from "../controls/storageKeys";
import { usePreferenceSet } from "../controls/usePreferenceSet";
import { TaskEditor } from "../editor/TaskEditor";
import { FRAME_KEY_ACTIONS, type FrameKeyTarget } from "../keys/frameKeys";
import { KeyActionContext, KeyActionRegistry, matchKeyAction } from "../keys/keyActions";
import { DRAGGING_CLASSES, isControl, isTyping } from "../keys/keyPress";
import { interceptLinkClicks } from "../links/interceptLinkClicks";
import { LinkOpenerContext, type LinkOpener } from "../links/linkOpenerContext";
import { openLink } from "../links/openLink";
import type { PagesControl } from "../notes/pagesContext";
import { ViewProviders } from "../notes/ViewProviders";
import { EMPTY_ENTRY, type QuickAddEntry } from "../tasks/quickAddEntry";
import type { ListContent } from "../tasks/listContent";
import type { RowHandlers } from "../tasks/rowHandlers";
import { viewContent, viewCounts } from "./viewContent";
import { stepTextSize } from "../theme/textSize";
import { MainView } from "./MainView";
import {
  currentView,
  effectiveView,
  INBOX,
  pushView,
  sameView,
  START_HISTORY,
  stepTarget,
  type History,
  type View,
} from "./navigation";
import { leave, setAsk } from "../controls/pageSaves";
import type { Platform } from "../../core/platform";
import { SettingsDialog } from "../settings/SettingsDialog";
import { Sidebar } from "./Sidebar";
import { SidebarHandle } from "./SidebarHandle";
import {
  applySidebarWidth,
  clampSidebarWidth,
  readSidebarWidth,
  storeSidebarWidth,
} from "./sidebarWidth";
import { Toast } from "./Toast";
import { TopBar } from "./TopBar";

/** The row the selection points at, kept inside the list. */
function selectedRow({ content, selection }: { content: ListContent; selection: number }) {
  const list = content.visible;
  return list[Math.min(selection, list.length - 1)];
}

export function AppFrame({ platform }: { platform: Platform }) {
  const state = useTodoState((fields) => fields.state);
  const today = useTodoState((fields) => fields.today);
  const ready = useTodoState((fields) => fields.ready);
  const { complete, uncomplete, notify } = useTodoActions();
  const [history, setHistory] = useState<History>(START_HISTORY);
  // Bumped on every navigation: the view remounts, which resets its forms.
  const [viewVersion, setViewVersion] = useState(0);
  const [selection, setSelection] = useState(0);
  const [entry, setEntry] = useState<QuickAddEntry>(EMPTY_ENTRY);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [collapsedSections, toggleSection] = usePreferenceSet(STORAGE_KEYS.collapsedSections);
  const [completedCollapsed, setCompletedCollapsed] = useState(() =>
    readFlag(STORAGE_KEYS.completedCollapsed, "collapsed"),
  );
  const [confirm, setConfirm] = useState<ConfirmRequest | null>(null);
  // Leaving a page whose save failed asks first; agreeing drops the failed edits.
  useEffect(
    () =>
      setAsk((proceed) =>
        setConfirm({
          message: "Discard unsaved changes?",
          confirmLabel: "Discard",
          onConfirm: proceed,
        }),
      ),
    [],
  );
  const [overlays] = useState(() => new OverlayRegistry());
  const quickAddRef = useRef<HTMLInputElement>(null);
  const viewAddRef = useRef<(() => void) | null>(null);
  /** Set when the quick-add field should take the focus once the Inbox is shown. */
  const focusQuickAddSoon = useRef(false);
  const pagesRef = useRef<PagesControl | null>(null);

  // The stored width is what the user chose; the window may show it narrower for now.
  const [chosenWidth, setChosenWidth] = useState(readSidebarWidth);
  const [previewWidth, setPreviewWidth] = useState<number | null>(null);
  const [windowWidth, setWindowWidth] = useState(() => window.innerWidth);
  const sidebarWidth = previewWidth ?? clampSidebarWidth(chosenWidth, windowWidth);
  useEffect(() => applySidebarWidth(sidebarWidth), [sidebarWidth]);
  useEffect(() => {
    const onResize = () => setWindowWidth(window.innerWidth);
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);

  const effective = effectiveView(currentView(history), state);
  const content = useMemo(
    () => viewContent(effective, state, today, collapsedSections),
    [effective, state, today, collapsedSections],
  );
  const counts = useMemo(() => viewCounts(state, today), [state, today]);
  const canGoBack = stepTarget(history, -1, state) !== null;
  const canGoForward = stepTarget(history, 1, state) !== null;

  const resetTransient = () => {
    setSelection(0);
    setViewVersion((version) => version + 1);
  };

  const goTo = (view: View) => {
    const apply = () => {
      setHistory((was) => pushView(was, view));
      resetTransient();
    };
    if (sameView(view, effective)) apply();
    else leave(apply);
  };

  const step = (direction: -1 | 1) => {
    const index = stepTarget(history, direction, state);
    if (index === null) return;
    leave(() => {
      setHistory((was) => ({ ...was, index }));
      resetTransient();
    });
  };

  const focusQuickAdd = () => {
    if (effective.kind === "project" && !quickAddRef.current) {
      // The Notes tab is shown: back to the tasks, then into their card.
      pagesRef.current?.chooseTab(effective.id, "tasks", () => quickAddRef.current?.focus());
      return;
    }
    if (effective.kind === "inbox" || effective.kind === "project") {
      quickAddRef.current?.focus();
      return;
    }
    if (effective.kind === "today" || effective.kind === "upcoming") {
      viewAddRef.current?.();
      return;
    }
    focusQuickAddSoon.current = true;
    goTo(INBOX);
  };
  useEffect(() => {
    if (!focusQuickAddSoon.current || !quickAddRef.current) return;
    focusQuickAddSoon.current = false;
    quickAddRef.current.focus();
  });

  const [editingId, setEditingId] = useState<string | null>(null);
  // A task deleted meanwhile (here or by a sync) closes its editor.
  const found = editingId === null ? undefined : state.tasks.get(editingId);
  const editing = found && !found.deleted ? found : undefined;
  const openEditor = useCallback((taskId: string) => setEditingId(taskId), []);
  const handlers: RowHandlers = useMemo(
    () => ({ onSelect: setSelection, onOpen: openEditor, onComplete: (id) => void complete(id) }),
    [openEditor, complete],
  );
  const onUncomplete = useCallback((id: string) => void uncomplete(id), [uncomplete]);

  // What the window-level handlers read: always this render's values.
  const thisRender = {
    state,
    content,
    selection,
    effective,
    goTo,
    step,
    focusQuickAdd,
    handlers,
    notify,
    editorOpen: editing !== undefined,
  };
  const latest = useRef(thisRender);
  useEffect(() => {
    latest.current = thisRender;
  });

  const [keyActions] = useState(() => new KeyActionRegistry());
  useEffect(() => {
    const target: FrameKeyTarget = {
      closeNewest: (kind) => overlays.closeNewest(kind),
      closeEditor: () => setEditingId(null),
      blur: () => (document.activeElement as HTMLElement | null)?.blur?.(),
      stepTextSize,
      stepHistory: (direction) => latest.current.step(direction),
      focusQuickAdd: () => latest.current.focusQuickAdd(),
      select: setSelection,
      openSelected: () => {
        const row = selectedRow(latest.current);
        if (row) latest.current.handlers.onOpen(row.id);
      },
      completeSelected: () => {
        const row = selectedRow(latest.current);
        if (row) latest.current.handlers.onComplete(row.id);
      },
    };
    const onKey = (event: KeyboardEvent) => {
      const now = latest.current;
      const context = {
        platform,
        pickerOpen: overlays.isOpen("picker"),
        menuOpen: overlays.isOpen("menu"),
        confirmOpen: overlays.isOpen("confirm"),
        dialogOpen: overlays.isOpen("dialog"),
        editorOpen: now.editorOpen,
        dragging: DRAGGING_CLASSES.some((name) => document.body.classList.contains(name)),
        typing: isTyping(document.activeElement),
        controlFocused: isControl(document.activeElement),
        listLength: now.content.visible.length,
        selection: now.selection,
      };
      const fromView = keyActions.match(event, context);
      const fromFrame = fromView ? null : matchKeyAction(FRAME_KEY_ACTIONS, event, context);
      if (!fromView && !fromFrame) return;
      event.preventDefault();
      if (fromView) fromView();
      else fromFrame?.action.run(target, fromFrame.value);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [platform, overlays, keyActions]);

  const linkOpener: LinkOpener = useCallback(
    (text) =>
      openLink(text, {
        pageExists: (id) =>
          latest.current.state.pages.has(id) && !isPageDead(latest.current.state, id),
        openPage: (id) => {
          setEditingId(null);
          latest.current.goTo({ kind: "page", id });
        },
        openExternal: (url) =>
          import("../links/externalOpener").then((opener) => opener.openExternally(url)),
        notify: latest.current.notify,
      }),
    [],
  );
  useEffect(() => interceptLinkClicks((href) => void linkOpener(href)), [linkOpener]);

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
                width={sidebarWidth}
                windowWidth={windowWidth}
                onPreview={setPreviewWidth}
                onCommit={(width) => {
                  setPreviewWidth(null);
                  setChosenWidth(width);
                  storeSidebarWidth(width);
                }}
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
                <div className="view" key={viewVersion}>
                  <MainView
                    view={effective}
                    content={content}
                    state={state}
                    today={today}
                    ready={ready}
                    selection={selection}
                    handlers={handlers}
                    onUncomplete={onUncomplete}
                    entry={entry}
                    onEntryChange={setEntry}
                    quickAddRef={quickAddRef}
                    viewAddRef={viewAddRef}
                    onToggleSection={toggleSection}
                    completedCollapsed={completedCollapsed}
                    onToggleCompleted={() => {
                      writeFlag(STORAGE_KEYS.completedCollapsed, "collapsed", !completedCollapsed);
                      setCompletedCollapsed(!completedCollapsed);
                    }}
                    onConfirm={setConfirm}
                  />
                </div>
              </main>
              <Toast />
              {editing && (
                <TaskEditor key={editing.id} task={editing} onClose={() => setEditingId(null)} />
              )}
              {settingsOpen && (
                <SettingsDialog platform={platform} onClose={() => setSettingsOpen(false)} />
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
