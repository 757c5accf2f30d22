// "Insert page link": a searchable list of every page, grouped by where it lives.
import "./editor.css";
import { useEffect, useMemo, useRef, useState } from "react";
import type { Page, State } from "../../domain/entities";
import { flattenPageTree, projectPageTree } from "../../domain/pageHierarchy";
import { displayedPageTitle } from "../../domain/pageTitle";
import { flattenProjectTree, projectTree } from "../../domain/projectHierarchy";
import { ModalDialog } from "../controls/ModalDialog";

interface PickerRow {
  page: Page;
  depth: number;
}

interface PickerGroup {
  id: string;
  label: string;
  rows: PickerRow[];
}

function ownPages(state: State, projectId: string | null): PickerRow[] {
  return flattenPageTree(projectPageTree(state, projectId))
    .filter((row) => row.page.projectId === projectId)
    .map(({ page, depth }) => ({ page, depth }));
}

export function pickerGroups(state: State, search: string): PickerGroup[] {
  const query = search.trim().toLowerCase();
  const groups: PickerGroup[] = [
    { id: "", label: "Pages", rows: ownPages(state, null) },
    ...flattenProjectTree(projectTree(state)).map(({ project }) => ({
      id: project.id,
      label: project.name,
      rows: ownPages(state, project.id),
    })),
  ];
  return groups
    .map((group) =>
      query === ""
        ? group
        : {
            ...group,
            rows: group.rows
              .filter((row) => displayedPageTitle(row.page.title).toLowerCase().includes(query))
              .map((row) => ({ ...row, depth: 1 })),
          },
    )
    .filter((group) => group.rows.length > 0);
}

export function PagePicker({
  state,
  onPick,
  onCancel,
}: {
  state: State;
  onPick: (page: Page) => void;
  onCancel: () => void;
}) {
  const [search, setSearch] = useState("");
  const [active, setActive] = useState(0);
  const groups = useMemo(() => pickerGroups(state, search), [state, search]);
  const rows = groups.flatMap((group) => group.rows);
  const shown = Math.min(active, rows.length - 1);
  const listRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    listRef.current
      ?.querySelector<HTMLElement>(`[data-row="${shown}"]`)
      ?.scrollIntoView({ block: "nearest" });
  }, [shown]);

  let index = -1;
  return (
    <ModalDialog
      title="Insert page link"
      onCancel={onCancel}
      focusables="input.pp-search"
      initialFocus="input.pp-search"
      className="page-picker"
    >
      <input
        className="pp-search"
        placeholder="Search pages"
        aria-label="Search pages"
        spellCheck={false}
        autoComplete="off"
        value={search}
        onChange={(event) => {
          setSearch(event.target.value);
          setActive(0);
        }}
        onKeyDown={(event) => {
          if (event.key === "Tab") event.preventDefault();
          else if (rows.length === 0) return;
          else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
            event.preventDefault();
            const step = event.key === "ArrowDown" ? 1 : -1;
            setActive((shown + step + rows.length) % rows.length);
          } else if (event.key === "Enter") {
            event.preventDefault();
            onPick(rows[shown].page);
          }
        }}
      />
      <div ref={listRef} className="pp-list" role="listbox" aria-label="Pages">
        {rows.length === 0 && (
          <p className="pp-empty">{search.trim() !== "" ? "No pages match." : "No pages yet."}</p>
        )}
        {groups.map((group) => (
          <div key={group.id} role="group" aria-label={group.label}>
            <div className="pp-group" aria-hidden="true">
              {group.label}
            </div>
            {group.rows.map((row) => {
              index++;
              const at = index;
              return (
                <div
                  key={row.page.id}
                  role="option"
                  aria-selected={at === shown}
                  data-row={at}
                  className={at === shown ? "pp-row active" : "pp-row"}
                  style={{ paddingLeft: 8 + 16 * (row.depth - 1) }}
                  onMouseMove={() => setActive(at)}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => onPick(row.page)}
                >
                  <span className="pp-icon" aria-hidden="true">
                    {row.page.icon ?? "📄"}
                  </span>
                  <span className="pp-title">{displayedPageTitle(row.page.title)}</span>
                </div>
              );
            })}
          </div>
        ))}
      </div>
    </ModalDialog>
  );
}
