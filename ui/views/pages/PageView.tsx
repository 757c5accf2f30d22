// One page: its icon, title, the places it shows in, its content in the block
// editor (loaded on first use), and its sub-pages.
import {
  Component,
  lazy,
  Suspense,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { useTodoActions, useTodoState } from "../../app/todoHooks";
import { PAGE_TITLE_MAX, type State } from "../../domain/entities";
import { openPageDocument } from "../../domain/pageDocument";
import {
  childPages,
  isPageDead,
  linkedProjectsOfPage,
  MAX_PAGE_DEPTH,
  pagePath,
} from "../../domain/pageHierarchy";
import { CloseIcon, HashIcon, LinkIcon, PlusIcon } from "../controls/icons";
import { register, trackSave } from "../controls/pageSaves";
import { copyLink } from "../links/clipboard";
import { markColours, markStyle } from "../projects/projectMark";
import { IconPicker } from "./IconPicker";
import { PageSession, SAVE_STATUS_TEXT, type SaveStatus } from "./pageSession";
import { takeHeldLines } from "../controls/typeAhead";
import "./pages.css";

const PageEditor = lazy(() => import("./PageEditor"));

export const NEWER_NOTICE =
  "This page was saved by a newer version of Tallyfern. Update the app to edit it.";
const UNREADABLE_NOTICE =
  "This page's content could not be read on this device, so it is not shown and nothing will be saved over it.";
const EDITOR_FAILED_NOTICE =
  "This page could not be opened in the editor. Its content is left unchanged.";
const TITLE_MAX = PAGE_TITLE_MAX;
const KEPT_SUFFIX = " (unsaved changes)";

function keptEditsTitle(title: string): string {
  const base = title.trim() === "" ? "Untitled" : title.trim();
  return base.slice(0, TITLE_MAX - KEPT_SUFFIX.length) + KEPT_SUFFIX;
}

export interface PageViewProps {
  pageId: string;
  /** Focus and select the title when the view opens (a page just created). */
  autoFocusTitle?: boolean;
  /** Each larger value opens the icon picker once. */
  iconRequest?: number;
  onOpenPage?: (pageId: string) => void;
  onAddSubPage?: (pageId: string) => void;
  /** A project id, or null for the pages of no project. */
  onOpenPlace?: (projectId: string | null) => void;
  /** Link the root page into another project. */
  onLink?: (rootPageId: string) => void;
}

/**
 * The icon request seen last, by any page view: a request may come with the view it
 * opens (a page's menu on another page), and a view opened again later must not take it
 * for a new one.
 */
let lastIconRequest = 0;

/** One view per page: a different page id starts afresh. */
export function PageView(props: PageViewProps) {
  return <PageViewOfOne key={props.pageId} {...props} />;
}

function isLive(state: State, id: string): boolean {
  return state.pages.has(id) && !isPageDead(state, id);
}

function PageViewOfOne(props: PageViewProps) {
  const { pageId, autoFocusTitle = false, iconRequest = 0 } = props;
  const { addPage, notify, updatePage, unlinkPage } = useTodoActions();
  const state = useTodoState((fields) => fields.state);
  const page = state.pages.get(pageId);
  const live = isLive(state, pageId);

  const [session] = useState(
    () =>
      new PageSession(page, {
        updatePage: (patch, options) => updatePage(pageId, patch, options),
        trackSave,
        // A newer document arrived over unsaved edits: they go to a page of their own.
        keepEdits: (content, original) => {
          const title = keptEditsTitle(original.title);
          void trackSave(
            addPage(original.projectId, title, {
              parentId: original.parentId,
              icon: original.icon ?? undefined,
              content,
            }),
          ).then((id) => {
            if (id !== null) notify(`Your unsaved changes were kept in a new page, "${title}".`);
          });
        },
      }),
  );
  useEffect(() => session.observe(page, live), [session, page, live]);
  const mode = useSyncExternalStore(session.subscribe, () => session.mode);
  const [initial] = useState(() => openPageDocument(page?.content ?? ""));

  useEffect(() => {
    session.open();
    const unregister = register({
      flush: () => session.flush(),
      failed: () => session.failed,
      discard: () => session.discard(),
    });
    const flush = () => session.flush();
    const onHidden = () => {
      if (document.visibilityState === "hidden") flush();
    };
    window.addEventListener("beforeunload", flush);
    window.addEventListener("blur", flush);
    document.addEventListener("visibilitychange", onHidden);
    return () => {
      window.removeEventListener("beforeunload", flush);
      window.removeEventListener("blur", flush);
      document.removeEventListener("visibilitychange", onHidden);
      unregister();
      session.close();
    };
  }, [session]);

  // The field shows the stored title unless typing is waiting to be saved.
  const storedTitle = page?.title ?? "";
  // What was typed while the page was being made: its first line is the title.
  const [{ typedTitle, typedLines }] = useState(() => {
    const [first = "", ...rest] = autoFocusTitle ? takeHeldLines() : [];
    return { typedTitle: first, typedLines: rest };
  });
  const [title, setTitle] = useState(typedTitle || storedTitle);
  const [seenTitle, setSeenTitle] = useState(storedTitle);
  if (storedTitle !== seenTitle) {
    setSeenTitle(storedTitle);
    if (!session.titleDirty) setTitle(storedTitle);
  }
  const titleRef = useRef<HTMLInputElement>(null);
  // Typing that went past the title goes on in the editor, once.
  const [focusEditor, setFocusEditor] = useState(typedLines.length > 0 ? 1 : 0);
  const linesToType = useRef(typedLines);
  const [takeTypedLines] = useState(() => () => {
    const lines = linesToType.current;
    linesToType.current = [];
    return lines;
  });
  useEffect(() => {
    if (!autoFocusTitle) return;
    const field = titleRef.current;
    if (typedTitle !== "") session.editTitle(typedTitle);
    if (typedLines.length > 0) session.flushTitle();
    // Until the editor is there, and otherwise: typing goes on after what was
    // typed, or replaces the title.
    if (field?.closest("article")?.querySelector(".page-editor")?.contains(document.activeElement))
      return;
    field?.focus();
    if (typedTitle === "") field?.select();
    else field?.setSelectionRange(typedTitle.length, typedTitle.length);
    // Once, as the view opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [autoFocusTitle]);

  const [pickerOpen, setPickerOpen] = useState(false);
  const seenRequest = useRef(lastIconRequest);
  useEffect(() => {
    if (iconRequest <= seenRequest.current) return;
    seenRequest.current = iconRequest;
    lastIconRequest = iconRequest;
    setPickerOpen(true);
  }, [iconRequest]);
  const iconButton = useRef<HTMLButtonElement>(null);

  const path = useMemo(() => pagePath(state, pageId), [state, pageId]);
  const children = useMemo(() => childPages(state, pageId), [state, pageId]);
  if (!page) return null;
  const root = path[0] ?? page;
  const linked = linkedProjectsOfPage(state, root.id);
  const isRoot = root.id === page.id;
  const home = root.projectId === null ? undefined : state.projects.get(root.projectId);

  return (
    <article
      ref={markScrollArea}
      className="page-view"
      aria-label={page.title === "" ? "Untitled" : page.title}
    >
      <div className="page-head" data-no-shortcuts="">
        <div className="page-icon-anchor">
          <button
            ref={iconButton}
            type="button"
            className="page-icon-button"
            aria-label={page.icon ? `Change icon (${page.icon})` : "Add icon"}
            title={page.icon ? "Change icon" : "Add icon"}
            aria-expanded={pickerOpen}
            onClick={() => setPickerOpen((open) => !open)}
          >
            {page.icon ?? <SmileyIcon />}
          </button>
          {pickerOpen && (
            <IconPicker
              current={page.icon}
              anchor={iconButton}
              onPick={(icon) => {
                setPickerOpen(false);
                iconButton.current?.focus();
                session.setIcon(icon);
              }}
              onClose={(refocus) => {
                setPickerOpen(false);
                if (refocus) iconButton.current?.focus();
              }}
            />
          )}
        </div>
        <input
          ref={titleRef}
          className="page-title"
          value={title}
          placeholder="Untitled"
          aria-label="Page title"
          maxLength={TITLE_MAX}
          spellCheck={false}
          onChange={(event) => {
            setTitle(event.target.value);
            session.editTitle(event.target.value);
          }}
          onBlur={() => session.flushTitle()}
          onKeyDown={(event) => {
            if (event.key === "Enter" || (event.key === "ArrowDown" && !event.shiftKey)) {
              event.preventDefault();
              session.flushTitle();
              setFocusEditor((count) => count + 1);
            }
          }}
        />
        <SaveStatusText session={session} />
        <button
          type="button"
          className="page-copy-link"
          title="Copy a link to this page"
          onClick={() => void copyLink(page.id, notify)}
        >
          <LinkIcon size={16} />
          Copy link
        </button>
      </div>

      <div className="page-places" role="group" aria-label="Where this page shows">
        <button
          type="button"
          className="page-place"
          title={home ? `Home: ${home.name}` : "Home: Pages"}
          onClick={() => props.onOpenPlace?.(home?.id ?? null)}
        >
          {home ? (
            <>
              <HashIcon size={14} className="mark" style={markStyle(markColours(home))} />
              {home.name}
            </>
          ) : (
            "Pages"
          )}
        </button>
        {linked.map((projectId) => {
          const project = state.projects.get(projectId);
          if (!project) return null;
          return (
            <span key={projectId} className="page-place linked">
              <button
                type="button"
                className="page-place-open"
                title={`Linked in ${project.name}`}
                onClick={() => props.onOpenPlace?.(projectId)}
              >
                <HashIcon size={14} className="mark" style={markStyle(markColours(project))} />
                {project.name}
              </button>
              {isRoot && (
                <button
                  type="button"
                  className="page-place-unlink"
                  aria-label={`Unlink from ${project.name}`}
                  title={`Unlink from ${project.name}`}
                  onClick={() => void unlinkPage(root.id, projectId)}
                >
                  <CloseIcon size={12} />
                </button>
              )}
            </span>
          );
        })}
        {isRoot && (
          <button type="button" className="page-place-link" onClick={() => props.onLink?.(page.id)}>
            <PlusIcon size={14} />
            Link
          </button>
        )}
      </div>

      <div className="page-content">
        {initial.kind === "unreadable" ? (
          <p className="page-notice">{UNREADABLE_NOTICE}</p>
        ) : initial.kind === "newer" ? (
          <p className="page-notice">{NEWER_NOTICE}</p>
        ) : (
          <>
            {mode === "read-only" && <p className="page-notice">{NEWER_NOTICE}</p>}
            <EditorGuard>
              <Suspense fallback={<div className="page-editor-loading" />}>
                <PageEditor
                  session={session}
                  blocks={initial.blocks}
                  focusRequest={focusEditor}
                  takeTypedLines={takeTypedLines}
                />
              </Suspense>
            </EditorGuard>
          </>
        )}
      </div>

      <section className="page-subpages" aria-label="Sub-pages">
        {children.length > 0 && <h2 className="page-subpages-title">Sub-pages</h2>}
        {children.map((child) => (
          <button
            key={child.id}
            type="button"
            className="page-subpage"
            onClick={() => props.onOpenPage?.(child.id)}
          >
            <span className="page-subpage-icon">{child.icon ?? "📄"}</span>
            {child.title === "" ? "Untitled" : child.title}
          </button>
        ))}
        {path.length < MAX_PAGE_DEPTH && (
          <button
            type="button"
            className="page-add-subpage"
            onClick={() => props.onAddSubPage?.(page.id)}
          >
            <PlusIcon size={14} />
            Add sub-page
          </button>
        )}
      </section>
    </article>
  );
}

/** The scroll area keeps the caret below the top bar while it shows a page (see pages.css). */
function markScrollArea(article: HTMLElement | null): (() => void) | undefined {
  const area = article?.closest(".main");
  if (!area) return undefined;
  area.classList.add("shows-page");
  return () => area.classList.remove("shows-page");
}

/**
 * The save status, written into its element as it changes rather than rendered: while the
 * editor has focus, every React commit first walks the editor's whole DOM for the caret.
 * Its one text node is changed in place: in the web view, replacing a text node costs
 * milliseconds on a long page, changing its text about half as much.
 */
function SaveStatusText({ session }: { session: PageSession }) {
  const element = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const shown = element.current;
    if (shown === null) return;
    const text = document.createTextNode("");
    shown.replaceChildren(text);
    let status: SaveStatus | null = null;
    const show = () => {
      if (status === session.status) return;
      status = session.status;
      shown.dataset.status = status;
      text.data = SAVE_STATUS_TEXT[status];
    };
    show();
    return session.subscribe(show);
  }, [session]);
  return <span ref={element} className="page-save-status" role="status" aria-live="polite" />;
}

function SmileyIcon() {
  return (
    <svg
      className="icon"
      width={22}
      height={22}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.6}
      strokeLinecap="round"
      aria-hidden="true"
      focusable="false"
    >
      <circle cx="12" cy="12" r="9" />
      <path d="M8.5 14.5c.9 1.2 2.1 1.8 3.5 1.8s2.6-.6 3.5-1.8" />
      <path d="M9 9.5h.01M15 9.5h.01" strokeWidth={2.4} />
    </svg>
  );
}

class EditorGuard extends Component<{ children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  override render() {
    return this.state.failed ? (
      <p className="page-notice">{EDITOR_FAILED_NOTICE}</p>
    ) : (
      this.props.children
    );
  }
}
