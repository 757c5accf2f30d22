// Ctrl+K / Cmd+K: one field that finds tasks, projects and pages as you type,
// and the fixed places by name. Arrow keys move, Enter opens, Escape closes.
import "./search.css";
import { useEffect, useMemo, useState } from "react";
import type { State } from "../../domain/entities";
import { ModalFrame } from "../controls/ModalDialog";
import type { SearchHit, SearchIndex } from "./searchIndex";

export type Place = "inbox" | "today" | "upcoming" | "settings";

export type SearchResult = SearchHit | { kind: "place"; id: Place; title: string; open: true };

const PLACES: readonly { id: Place; title: string }[] = [
  { id: "inbox", title: "Inbox" },
  { id: "today", title: "Today" },
  { id: "upcoming", title: "Upcoming" },
  { id: "settings", title: "Settings" },
];

const LIMIT = 12;
const KIND_LABELS = { task: "Task", project: "Project", page: "Page", place: "Go to" } as const;

function placesFor(query: string): SearchResult[] {
  const words = query.trim().toLowerCase().split(/\s+/);
  if (words[0] === "") return [];
  return PLACES.filter((place) =>
    words.every((word) => place.title.toLowerCase().startsWith(word)),
  ).map((place) => ({ kind: "place", ...place, open: true }));
}

function detailOf(result: SearchResult, state: State): string {
  if (result.kind !== "task") return KIND_LABELS[result.kind];
  const task = state.tasks.get(result.id);
  const project = task?.projectId ? state.projects.get(task.projectId)?.name : "Inbox";
  return result.open ? (project ?? "") : `${project ?? ""} · Completed`;
}

export interface SearchPaletteProps {
  index: SearchIndex;
  state: State;
  onChoose: (result: SearchResult) => void;
  onClose: () => void;
}

export function SearchPalette({ index, state, onChoose, onClose }: SearchPaletteProps) {
  const [query, setQuery] = useState("");
  const [active, setActive] = useState(0);
  const results = useMemo(() => {
    if (query.trim() === "") return [];
    // Catches up with what changed in the state; for a keystroke alone there is nothing to do.
    index.update(state);
    return [...placesFor(query), ...index.search(query, LIMIT)].slice(0, LIMIT);
  }, [index, query, state]);
  // The first opening builds the index once the palette has been drawn, not before.
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => index.update(state), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [index, state]);
  const at = Math.min(active, results.length - 1);

  const choose = (result: SearchResult | undefined) => {
    if (result === undefined) return;
    onClose();
    onChoose(result);
  };

  return (
    <ModalFrame
      label="Search"
      onCancel={onClose}
      focusables="input"
      initialFocus="input"
      className="search-palette"
    >
      <input
        className="search-input"
        type="text"
        role="combobox"
        aria-label="Search"
        aria-expanded={results.length > 0}
        aria-controls="search-results"
        aria-activedescendant={at >= 0 ? `search-result-${at}` : undefined}
        aria-autocomplete="list"
        placeholder="Search tasks, projects and pages"
        autoComplete="off"
        spellCheck={false}
        value={query}
        onChange={(event) => {
          setQuery(event.target.value);
          setActive(0);
        }}
        onKeyDown={(event) => {
          if (event.key === "ArrowDown" || event.key === "ArrowUp") {
            event.preventDefault();
            const step = event.key === "ArrowDown" ? 1 : -1;
            setActive(Math.max(0, Math.min(at + step, results.length - 1)));
          } else if (event.key === "Enter") {
            event.preventDefault();
            choose(results[at]);
          }
        }}
      />
      {results.length > 0 && (
        <ul className="search-results" id="search-results" role="listbox" aria-label="Results">
          {results.map((result, position) => (
            <li
              key={`${result.kind}:${result.id}`}
              id={`search-result-${position}`}
              role="option"
              aria-selected={position === at}
              className={result.open ? "search-result" : "search-result done"}
              onPointerMove={() => setActive(position)}
              onClick={() => choose(result)}
            >
              <span className="search-result-title">{result.title}</span>
              <span className="search-result-detail">{detailOf(result, state)}</span>
            </li>
          ))}
        </ul>
      )}
      {query.trim() !== "" && results.length === 0 && <p className="search-empty">Nothing found</p>}
    </ModalFrame>
  );
}
