// A chip that opens a floating list of choices (priority, project, month…).
import "../controls/menus.css";
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { cycleFocus, elementsOf } from "../controls/focusables";
import { fullHeight, placeChipMenu, type Placement } from "../controls/placement";
import { usePickerButton } from "./usePickerButton";

export interface ChipMenuItem {
  key: string;
  label: string;
  checked: boolean;
  icon?: ReactNode;
  onSelect: () => void;
  /** Tree level, 1 for the top. */
  depth?: number;
}

export interface ChipMenuProps {
  label: string;
  ariaLabel: string;
  icon?: ReactNode;
  trailingIcon?: ReactNode;
  className?: string;
  items: ChipMenuItem[];
  onOpenChange?: (open: boolean) => void;
  /**
   * A selector of the button's pop-up ancestor to draw the list in, so that the
   * list counts as inside that pop-up; else the list goes in the body.
   */
  within?: string;
}

export function ChipMenu({
  label,
  ariaLabel,
  icon,
  trailingIcon,
  className,
  items,
  onOpenChange,
  within,
}: ChipMenuProps) {
  const { open, toggle, close, button, setButton } = usePickerButton(onOpenChange);

  const classes = ["qa-chip", open ? "open" : "", className ?? ""].filter(Boolean).join(" ");
  return (
    <>
      <button
        ref={setButton}
        type="button"
        className={classes}
        aria-label={ariaLabel}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={toggle}
      >
        {icon}
        <span className="qa-chip-label">{label}</span>
        {trailingIcon}
      </button>
      {open && button && (
        <ChipMenuList
          ariaLabel={ariaLabel}
          items={items}
          button={button}
          container={(within && button.closest<HTMLElement>(within)) || document.body}
          onClose={close}
        />
      )}
    </>
  );
}

function ChipMenuList({
  ariaLabel,
  items,
  button,
  container,
  onClose,
}: {
  ariaLabel: string;
  items: ChipMenuItem[];
  button: HTMLElement;
  container: HTMLElement;
  onClose: (refocus: boolean) => void;
}) {
  const menuRef = useRef<HTMLDivElement>(null);
  const [placement, setPlacement] = useState<Placement | null>(null);
  const onCloseRef = useRef(onClose);
  useEffect(() => {
    onCloseRef.current = onClose;
  });

  // Placed once, on opening.
  useLayoutEffect(() => {
    const menu = menuRef.current;
    if (!menu) return;
    const { width } = menu.getBoundingClientRect();
    setPlacement(
      placeChipMenu(
        button.getBoundingClientRect(),
        { width, height: fullHeight(menu) },
        { width: window.innerWidth, height: window.innerHeight },
      ),
    );
  }, [button]);

  useEffect(() => {
    if (!placement) return;
    const menu = menuRef.current;
    const first =
      menu?.querySelector<HTMLElement>('[aria-checked="true"]') ??
      menu?.querySelector<HTMLElement>('[role="menuitemradio"]');
    first?.focus();
  }, [placement]);

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (menuRef.current?.contains(target) || button.contains(target)) return;
      onCloseRef.current(false);
    };
    const onResize = () => onCloseRef.current(false);
    document.addEventListener("mousedown", onPress, true);
    window.addEventListener("resize", onResize);
    return () => {
      document.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("resize", onResize);
    };
  }, [button]);

  return createPortal(
    <div
      ref={menuRef}
      className="menu menu-fixed qa-menu"
      role="menu"
      aria-label={ariaLabel}
      // A press between the items keeps the focus in the menu, so its keys still work.
      tabIndex={-1}
      style={{
        top: placement?.top ?? 0,
        left: placement?.left ?? 0,
        maxHeight: placement?.maxHeight,
        visibility: placement ? "visible" : "hidden",
      }}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Escape") {
          event.preventDefault();
          onClose(true);
        } else if (event.key === "Tab") {
          // Back on the button first, so the Tab moves on from there, not from the list's end.
          onClose(true);
        } else {
          cycleFocus(event, elementsOf(menuRef.current, '[role="menuitemradio"]'));
        }
      }}
    >
      {items.map((item) => (
        <button
          key={item.key}
          type="button"
          role="menuitemradio"
          aria-checked={item.checked}
          className={item.checked ? "menu-item checked" : "menu-item"}
          style={item.depth === undefined ? undefined : { paddingLeft: 10 + 14 * item.depth }}
          onClick={() => {
            item.onSelect();
            onClose(true);
          }}
        >
          {item.icon}
          <span className="qa-item-label">{item.label}</span>
        </button>
      ))}
    </div>,
    container,
  );
}
