// The priority and project choices of the add cards' chip menus.
import type { State } from "../../domain/entities";
import { flattenProjectTree, projectTree } from "../../domain/projectHierarchy";
import { FlagIcon, HashIcon, InboxIcon } from "../controls/icons";
import type { ChipMenuItem } from "../pickers/ChipMenu";
import { markColours, markStyle } from "../projects/projectMark";

export type Priority = 1 | 2 | 3;
const PRIORITIES: readonly Priority[] = [1, 2, 3];

/** P1 to P3, then None for the default priority. */
export function priorityItems(
  checked: Priority | null,
  onPick: (priority: Priority | null) => void,
): ChipMenuItem[] {
  return [
    ...PRIORITIES.map((priority) => ({
      key: `p${priority}`,
      label: `P${priority}`,
      checked: checked === priority,
      icon: <FlagIcon size={16} className={`flag p${priority}`} />,
      onSelect: () => onPick(priority),
    })),
    {
      key: "none",
      label: "None",
      checked: checked === null,
      icon: <FlagIcon size={16} className="flag p4" />,
      onSelect: () => onPick(null),
    },
  ];
}

/** The Inbox (null), then every project in the tree's order. */
export function projectItems(
  state: State,
  checked: string | null,
  onPick: (projectId: string | null) => void,
): ChipMenuItem[] {
  return [
    {
      key: "inbox",
      label: "Inbox",
      checked: checked === null,
      icon: <InboxIcon size={16} />,
      onSelect: () => onPick(null),
    },
    ...flattenProjectTree(projectTree(state)).map(({ project, depth }) => ({
      key: project.id,
      label: project.name,
      depth,
      checked: project.id === checked,
      icon: <HashIcon size={16} className="mark" style={markStyle(markColours(project))} />,
      onSelect: () => onPick(project.id),
    })),
  ];
}
