// The frame's outline, drawn by the entry before the interface's code has
// arrived: the sidebar with the brand, and the main area under its top bar, in
// the frame's own classes so nothing moves when the frame takes its place.

const SKELETON_ID = "skeleton";
const brandMark = new URL("./icon.svg", import.meta.url).href;

export function drawSkeleton(): void {
  const skeleton = document.createElement("div");
  skeleton.id = SKELETON_ID;
  skeleton.className = "app skeleton";
  skeleton.setAttribute("aria-hidden", "true");
  skeleton.inert = true;
  skeleton.innerHTML =
    `<div class="sidebar"><div class="sidebar-top"></div>` +
    `<div class="brand"><img class="brand-mark" src="${brandMark}" alt="" />` +
    `<span class="brand-name">Tallyfern</span></div></div>` +
    `<div class="main"><div class="top-bar"></div></div>`;
  document.body.append(skeleton);
}

/** Called as the frame is drawn, before it is painted. */
export function removeSkeleton(): void {
  document.getElementById(SKELETON_ID)?.remove();
}
