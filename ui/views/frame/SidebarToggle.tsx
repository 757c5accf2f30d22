// The button and key that hide and show the sidebar. The choice is kept like
// the sidebar's width and applied as an attribute of the root element.
import { useEffect, useState } from "react";
import { isCommandKey } from "../../core/platform";
import { SidebarIcon } from "../controls/icons";
import { keyAction, useKeyActions } from "../keys/keyActions";
import type { KeyContext } from "../keys/keyPress";
import { NO_DRAG } from "./dragRegion";
import { applySidebarHidden, readSidebarHidden, storeSidebarHidden } from "./sidebarHidden";

interface ToggleTarget {
  toggle(): void;
}

export const SIDEBAR_KEYS = [
  keyAction<ToggleTarget, KeyContext, true>({
    id: "toggle-sidebar",
    keys: "Ctrl/⌘ \\",
    label: "hide or show the sidebar",
    match: (press, context) =>
      press.key === "\\" && !context.dragging && isCommandKey(press, context.platform)
        ? true
        : null,
    run: (target) => target.toggle(),
  }),
];

export function SidebarToggle() {
  const [hidden, setHidden] = useState(readSidebarHidden);
  useEffect(() => applySidebarHidden(hidden), [hidden]);
  const toggle = () => {
    storeSidebarHidden(!hidden);
    setHidden(!hidden);
  };
  useKeyActions(SIDEBAR_KEYS, { toggle });
  const label = hidden ? "Show sidebar" : "Hide sidebar";
  return (
    <button
      type="button"
      className="icon-button sidebar-toggle"
      aria-label={label}
      title={`${label} (Ctrl/⌘ \\)`}
      {...NO_DRAG}
      onClick={toggle}
    >
      <SidebarIcon size={16} />
    </button>
  );
}
