// The expand and collapse toggle of a tree row, or its empty stand-in so that
// labels line up when the row has no children.
import "./treeToggle.css";
import { ChevronIcon } from "./icons";

export interface TreeToggleProps {
  name: string;
  hasChildren: boolean;
  collapsed: boolean;
  onToggle: () => void;
}

export function TreeToggle({ name, hasChildren, collapsed, onToggle }: TreeToggleProps) {
  if (!hasChildren) return <span className="tree-toggle-space" aria-hidden="true" />;
  return (
    <button
      type="button"
      className={collapsed ? "tree-toggle collapsed" : "tree-toggle"}
      aria-label={`${collapsed ? "Expand" : "Collapse"} ${name}`}
      aria-expanded={!collapsed}
      onClick={onToggle}
    >
      <ChevronIcon size={14} strokeWidth={2} />
    </button>
  );
}
