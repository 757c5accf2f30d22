// Rows of a page tree, as the sidebar and a project's Notes tree show them:
// toggle, icon and title (or the rename field), a badge for linked pages,
// and the "more" button.
import { useEffect, useRef, type MouseEvent } from "react";
import { PAGE_TITLE_MAX, type Page } from "../../domain/entities";
import { trimText } from "../../core/text";
import { LinkIcon, MoreIcon } from "../controls/icons";
import { MENU_BUTTON_ATTRIBUTE, type RowMenuAnchor } from "../controls/RowActionsMenu";
import { TreeToggle } from "../controls/TreeToggle";
import { useRowWindow } from "../projects/rowWindow";
import { displayedTitle, pageIcon } from "./pageTitle";

export interface PageRowItem {
  page: Page;
  depth: number;
  hasChildren: boolean;
  /** The home's name when the page is linked in from another place. */
  linkedFrom?: string;
}

export interface PageRowsProps {
  rows: readonly PageRowItem[];
  indent: number;
  collapsed: ReadonlySet<string>;
  onToggle: (pageId: string) => void;
  currentId: string | null;
  onActivate: (pageId: string) => void;
  renamingId: string | null;
  onRenameStart: (pageId: string) => void;
  /** Null: given up (Escape). */
  onRenameEnd: (pageId: string, value: string | null) => void;
  menuOpenId: string | null;
  onMenu: (pageId: string, anchor: RowMenuAnchor) => void;
}

function RenameField({
  title,
  onEnd,
}: {
  title: string;
  /** `byKey`: finished with Enter or Escape, so the focus stays with the row. */
  onEnd: (value: string | null, byKey: boolean) => void;
}) {
  const ref = useRef<HTMLInputElement>(null);
  const ended = useRef(false);
  const end = (value: string | null, byKey: boolean) => {
    if (ended.current) return;
    ended.current = true;
    onEnd(value, byKey);
  };
  useEffect(() => {
    ref.current?.focus();
    ref.current?.select();
  }, []);
  return (
    <input
      ref={ref}
      className="page-rename"
      aria-label="Page title"
      defaultValue={title}
      maxLength={PAGE_TITLE_MAX}
      spellCheck={false}
      data-no-shortcuts=""
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Enter") {
          event.preventDefault();
          end(trimText(event.currentTarget.value), true);
        } else if (event.key === "Escape") {
          event.preventDefault();
          end(null, true);
        }
      }}
      onBlur={(event) => end(trimText(event.currentTarget.value), false)}
    />
  );
}

export function PageRows({
  rows,
  indent,
  collapsed,
  onToggle,
  currentId,
  onActivate,
  renamingId,
  onRenameStart,
  onRenameEnd,
  menuOpenId,
  onMenu,
}: PageRowsProps) {
  const fromButton = (pageId: string) => (event: MouseEvent<HTMLButtonElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    onMenu(pageId, {
      x: box.left,
      y: box.bottom + 4,
      right: box.right,
      returnTo: event.currentTarget,
    });
  };
  const fromPointer = (pageId: string) => (event: MouseEvent<HTMLElement>) => {
    event.preventDefault();
    const main = event.currentTarget.querySelector<HTMLElement>(".page-main, .more");
    onMenu(pageId, { x: event.clientX, y: event.clientY, returnTo: main });
  };

  const listRef = useRef<HTMLUListElement>(null);
  const shown = useRowWindow(listRef, rows.length);

  // A rename finished by key gives the focus back to the row's title button.
  const refocusId = useRef<string | null>(null);
  useEffect(() => {
    const id = refocusId.current;
    if (id === null || id === renamingId) return;
    refocusId.current = null;
    listRef.current
      ?.querySelector<HTMLElement>(`li[data-page-id="${CSS.escape(id)}"] .page-main`)
      ?.focus();
  });

  return (
    <ul className="page-list" ref={listRef} style={shown.style}>
      {rows.slice(shown.start, shown.end).map(({ page, depth, hasChildren, linkedFrom }) => {
        const title = displayedTitle(page);
        const current = page.id === currentId;
        const menuOpen = page.id === menuOpenId;
        return (
          <li
            key={page.id}
            data-page-id={page.id}
            className={menuOpen ? "page-row menu-open" : "page-row"}
            style={{ paddingLeft: indent * (depth - 1) }}
            onContextMenu={fromPointer(page.id)}
          >
            <TreeToggle
              name={title}
              hasChildren={hasChildren}
              collapsed={collapsed.has(page.id)}
              onToggle={() => onToggle(page.id)}
            />
            {renamingId === page.id ? (
              <RenameField
                title={page.title}
                onEnd={(value, byKey) => {
                  if (byKey) refocusId.current = page.id;
                  onRenameEnd(page.id, value);
                }}
              />
            ) : (
              <button
                type="button"
                className={current ? "nav-item page-main active" : "nav-item page-main"}
                aria-current={current ? "page" : undefined}
                onClick={() => onActivate(page.id)}
                onDoubleClick={() => onRenameStart(page.id)}
              >
                <span className="page-icon" aria-hidden="true">
                  {pageIcon(page)}
                </span>
                <span className="nav-label">{title}</span>
                {linkedFrom !== undefined && (
                  <span className="page-linked" title={`Linked from ${linkedFrom}`}>
                    <LinkIcon size={12} />
                    from {linkedFrom}
                  </span>
                )}
              </button>
            )}
            <button
              type="button"
              className="icon-button more"
              aria-label={`Actions for ${title}`}
              title="Page actions"
              aria-haspopup="menu"
              aria-expanded={menuOpen}
              {...{ [MENU_BUTTON_ATTRIBUTE]: "" }}
              onClick={fromButton(page.id)}
            >
              <MoreIcon size={16} />
            </button>
          </li>
        );
      })}
    </ul>
  );
}
