// The actions menu of a tree or list row, opened by its "more" button (under
// the button) or by a right click (at the pointer).
import "./menus.css";
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { placeRowMenu, type MenuAnchor, type Placement } from "./placement";
import { cycleFocus, elementsOf } from "./focusables";
import { useOverlay } from "./overlays";

export interface RowMenuItem {
  label: string;
  onSelect: () => void;
  danger?: boolean;
  icon?: ReactNode;
}

export interface RowMenuAnchor extends MenuAnchor {
  /** Gets the focus back when the menu is closed with Escape. */
  returnTo?: HTMLElement | null;
}

export interface RowActionsMenuProps {
  name: string;
  anchor: RowMenuAnchor;
  groups: RowMenuItem[][];
  /** True when the focus went back to `returnTo`. */
  onClose: (returnedFocus: boolean) => void;
}

/** Marks a "more" button; while expanded it toggles its menu itself. */
export const MENU_BUTTON_ATTRIBUTE = "data-menu-button";

export function RowActionsMenu({ name, anchor, groups, onClose }: RowActionsMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const [placement, setPlacement] = useState<Placement | null>(null);
  const onCloseRef = useRef(onClose);
  useEffect(() => {
    onCloseRef.current = onClose;
  });

  const close = (returnFocus: boolean) => {
    if (returnFocus) anchor.returnTo?.focus();
    onCloseRef.current(returnFocus);
  };
  useOverlay("menu", true, () => close(true));

  useLayoutEffect(() => {
    const menu = menuRef.current;
    if (!menu) return;
    const { width, height } = menu.getBoundingClientRect();
    setPlacement(
      placeRowMenu(
        { x: anchor.x, y: anchor.y, right: anchor.right },
        { width, height },
        { width: window.innerWidth, height: window.innerHeight },
      ),
    );
  }, [anchor.x, anchor.y, anchor.right]);

  useEffect(() => {
    if (placement) elementsOf(menuRef.current, '[role="menuitem"]')[0]?.focus();
  }, [placement]);

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      const target = event.target as Element | null;
      if (menuRef.current?.contains(target)) return;
      if (target?.closest(`[${MENU_BUTTON_ATTRIBUTE}][aria-expanded="true"]`)) return;
      onCloseRef.current(false);
    };
    const dismiss = () => onCloseRef.current(false);
    document.addEventListener("mousedown", onPress, true);
    window.addEventListener("blur", dismiss);
    window.addEventListener("resize", dismiss);
    return () => {
      document.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("blur", dismiss);
      window.removeEventListener("resize", dismiss);
    };
  }, []);

  const shown = groups.filter((group) => group.length > 0);
  return createPortal(
    <div
      ref={menuRef}
      className="menu menu-fixed row-menu"
      role="menu"
      aria-label={`${name} actions`}
      style={{
        top: placement?.top ?? 0,
        left: placement?.left ?? 0,
        visibility: placement ? "visible" : "hidden",
      }}
      onContextMenu={(event) => event.preventDefault()}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Escape") {
          event.preventDefault();
          close(true);
        } else if (event.key === "Tab") {
          close(false);
        } else {
          cycleFocus(event, elementsOf(menuRef.current, '[role="menuitem"]'));
        }
      }}
    >
      {shown.map((group, at) => (
        <div className="menu-group" role="group" key={at}>
          {group.map((item) => (
            <button
              key={item.label}
              type="button"
              role="menuitem"
              className={item.danger ? "menu-item danger" : "menu-item"}
              onClick={() => {
                close(false);
                item.onSelect();
              }}
            >
              {item.icon}
              <span>{item.label}</span>
            </button>
          ))}
        </div>
      ))}
    </div>,
    document.body,
  );
}
