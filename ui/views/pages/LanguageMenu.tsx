// The searchable list of code languages, opened from a code block's language button.
import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import { createPortal } from "react-dom";
import { CheckIcon } from "../controls/icons";
import { matchingLanguages } from "./codeLanguages";
import {
  closeLanguageMenu,
  openLanguageMenuRequest,
  subscribeLanguageMenu,
  type LanguageMenuRequest,
} from "./languageMenuState";

const GAP = 4;
const MARGIN = 8;

/** Below the button when it fits, else above it; always inside the window. */
export function menuPlacement(
  button: { left: number; top: number; bottom: number },
  menu: { width: number; height: number },
  window: { width: number; height: number },
): { left: number; top: number } {
  const below = button.bottom + GAP;
  const top =
    below + menu.height <= window.height - MARGIN
      ? below
      : Math.max(MARGIN, button.top - GAP - menu.height);
  const left = Math.max(MARGIN, Math.min(button.left, window.width - MARGIN - menu.width));
  return { left, top };
}

/** The language menu, if one is open; mounted once by each page editor. */
export function LanguageMenuHost() {
  const request = useSyncExternalStore(subscribeLanguageMenu, openLanguageMenuRequest);
  useEffect(() => closeLanguageMenu, []);
  return (
    request && createPortal(<LanguageMenu key={request.serial} request={request} />, document.body)
  );
}

function LanguageMenu({ request }: { request: LanguageMenuRequest }) {
  const [query, setQuery] = useState("");
  const matches = matchingLanguages(query);
  const [active, setActive] = useState(() =>
    Math.max(
      0,
      matches.findIndex((language) => language.id === request.current),
    ),
  );
  const root = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const search = useRef<HTMLInputElement>(null);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);
  const placed = position !== null;

  useLayoutEffect(() => {
    const menu = root.current;
    if (!menu) return;
    setPosition(
      menuPlacement(
        request.anchor.getBoundingClientRect(),
        { width: menu.offsetWidth, height: menu.offsetHeight },
        { width: window.innerWidth, height: window.innerHeight },
      ),
    );
  }, [request]);

  // A hidden field cannot take the focus: wait until the menu is placed.
  useEffect(() => {
    if (placed) search.current?.focus();
  }, [placed]);

  useEffect(() => {
    list.current?.querySelector('[aria-selected="true"]')?.scrollIntoView({ block: "nearest" });
  }, [active, query]);

  useEffect(() => {
    const onPointerDown = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) closeLanguageMenu();
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    window.addEventListener("resize", closeLanguageMenu);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown, true);
      window.removeEventListener("resize", closeLanguageMenu);
    };
  }, []);

  const choose = (id: string) => {
    closeLanguageMenu();
    request.choose(id);
    request.returnFocus();
  };

  return (
    <div
      ref={root}
      className="language-menu"
      data-no-shortcuts=""
      style={position ?? { visibility: "hidden" }}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "ArrowDown" || event.key === "ArrowUp") {
          event.preventDefault();
          const step = event.key === "ArrowDown" ? 1 : -1;
          setActive((at) => Math.max(0, Math.min(matches.length - 1, at + step)));
        } else if (event.key === "Enter") {
          event.preventDefault();
          const language = matches[active];
          if (language) choose(language.id);
        } else if (event.key === "Escape") {
          event.preventDefault();
          closeLanguageMenu();
          request.returnFocus();
        } else if (event.key === "Tab") event.preventDefault();
      }}
    >
      <input
        ref={search}
        className="language-search"
        value={query}
        placeholder="Search languages"
        aria-label="Search languages"
        spellCheck={false}
        role="combobox"
        aria-expanded="true"
        aria-controls="language-menu-list"
        aria-activedescendant={matches[active] ? `language-${matches[active].id}` : undefined}
        onChange={(event) => {
          setQuery(event.target.value);
          setActive(0);
        }}
      />
      <ul
        ref={list}
        id="language-menu-list"
        className="language-list"
        role="listbox"
        aria-label="Code language"
      >
        {matches.map((language, index) => (
          <li
            key={language.id}
            id={`language-${language.id}`}
            role="option"
            className="language-option"
            aria-selected={index === active}
            // Only a moving mouse: a menu that opens under a still pointer keeps its start.
            onMouseMove={(event) => {
              if (event.movementX !== 0 || event.movementY !== 0) setActive(index);
            }}
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => choose(language.id)}
          >
            <span>{language.name}</span>
            {language.id === request.current && <CheckIcon size={14} />}
          </li>
        ))}
        {matches.length === 0 && <li className="language-none">No matching language</li>}
      </ul>
    </div>
  );
}
