// The frame's outline, drawn by the entry before the interface's code has
// arrived: the sidebar with the brand, "Add task", the fixed views and the
// footer, and the main area under its top bar, in the frame's own markup and
// classes so nothing moves when the frame takes its place. What depends on the
// state (counts, pages, projects, the view itself) comes with the frame.
import type { ReactElement, ReactNode } from "react";
import {
  ArrowLeftIcon,
  ArrowRightIcon,
  DayIcon,
  InboxIcon,
  PlusIcon,
  SettingsIcon,
  SidebarIcon,
  SyncIcon,
  UpcomingIcon,
} from "../views/controls/icons";

const SKELETON_ID = "skeleton";
const SVG_NS = "http://www.w3.org/2000/svg";
// SVG attributes whose names keep their capitals; React writes the rest in kebab case.
const CASED = new Set(["viewBox"]);
const brandMark = new URL("./icon.svg", import.meta.url).href;

type Child = Node | string;

function h(tag: string, attributes: Record<string, string>, ...children: Child[]): HTMLElement {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  element.append(...children);
  return element;
}

/** The shared icons are React elements; drawn here without React DOM, which comes later. */
function svg(node: ReactNode): Child[] {
  if (node === null || node === undefined || typeof node === "boolean") return [];
  if (typeof node === "string" || typeof node === "number") return [String(node)];
  if (Array.isArray(node)) return node.flatMap(svg);
  const element = node as ReactElement<Record<string, unknown>>;
  if (typeof element.type === "function") {
    return svg((element.type as (props: unknown) => ReactNode)(element.props));
  }
  const drawn = document.createElementNS(SVG_NS, String(element.type));
  for (const [name, value] of Object.entries(element.props)) {
    if (name === "children" || value === undefined || value === null) continue;
    const attribute =
      name === "className"
        ? "class"
        : CASED.has(name)
          ? name
          : name.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`);
    drawn.setAttribute(attribute, String(value));
  }
  drawn.append(...svg(element.props.children as ReactNode));
  return [drawn];
}

const button = (className: string, ...children: Child[]) =>
  h("button", { type: "button", class: className }, ...children);

const navItem = (label: string, icon: ReactElement, active: boolean) =>
  button(
    active ? "nav-item active" : "nav-item",
    h("span", { class: "nav-icon" }, ...svg(icon)),
    h("span", { class: "nav-label" }, label),
  );

export function drawSkeleton(today = new Date()): void {
  const sidebar = h(
    "div",
    { class: "sidebar" },
    h("div", { class: "sidebar-top" }),
    h(
      "div",
      { class: "brand" },
      h("img", { class: "brand-mark", src: brandMark, alt: "" }),
      h("span", { class: "brand-name" }, "Tallyfern"),
    ),
    h(
      "div",
      { class: "sidebar-scroll" },
      button(
        "add-task-button",
        h("span", { class: "add-task-plus" }, ...svg(PlusIcon({ size: 14, strokeWidth: 2.4 }))),
        "Add task",
      ),
      // The window opens on Today.
      h(
        "nav",
        { class: "nav-group" },
        navItem("Inbox", InboxIcon({}), false),
        navItem("Today", DayIcon({ day: today.getDate() }), true),
        navItem("Upcoming", UpcomingIcon({}), false),
      ),
    ),
    h(
      "div",
      { class: "sidebar-footer" },
      button("footer-button", ...svg(SettingsIcon({ size: 16 })), "Settings"),
      button("footer-button", ...svg(SyncIcon({ size: 16 })), "Sync now"),
    ),
  );
  const arrow = (icon: ReactElement) => {
    const drawn = button("icon-button nav-arrow", ...svg(icon));
    drawn.setAttribute("aria-disabled", "true");
    return drawn;
  };
  const topBar = h(
    "div",
    { class: "top-bar" },
    button("icon-button sidebar-toggle", ...svg(SidebarIcon({ size: 16 }))),
    arrow(ArrowLeftIcon({ size: 16 })),
    arrow(ArrowRightIcon({ size: 16 })),
  );
  const skeleton = h(
    "div",
    { id: SKELETON_ID, class: "app skeleton", "aria-hidden": "true" },
    sidebar,
    h("div", { class: "main" }, topBar),
  );
  skeleton.inert = true;
  document.body.append(skeleton);
}

/** Called as the frame is shown, before it is painted. */
export function removeSkeleton(): void {
  document.getElementById(SKELETON_ID)?.remove();
}
