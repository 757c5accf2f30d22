// The web view must never navigate away from the app: every click on a link
// is caught before anything else sees it and handed to the link opener.

export function interceptLinkClicks(
  open: (href: string) => void,
  target: Document = document,
): () => void {
  const onClick = (event: MouseEvent) => {
    const anchor = (event.target as Element | null)?.closest?.("a[href]");
    if (!anchor) return;
    event.preventDefault();
    // Inside a description editor, links open only by Cmd/Ctrl click or its toolbar.
    if (event.type !== "click" || event.button !== 0) return;
    if (anchor.closest("[data-desc-editor]")) return;
    open(anchor.getAttribute("href") ?? "");
  };
  target.addEventListener("click", onClick, true);
  target.addEventListener("auxclick", onClick, true);
  return () => {
    target.removeEventListener("click", onClick, true);
    target.removeEventListener("auxclick", onClick, true);
  };
}
