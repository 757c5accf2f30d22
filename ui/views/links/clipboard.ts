// Writing text to the clipboard, with the old copy command as a fallback for
// web views that refuse the clipboard interface.
import { pageUrl } from "./pageUrl";

function copyWithCommand(text: string): boolean {
  const focused = document.activeElement as HTMLElement | null;
  const area = document.createElement("textarea");
  area.value = text;
  area.readOnly = true;
  area.style.position = "fixed";
  area.style.top = "0";
  area.style.left = "0";
  area.style.opacity = "0";
  document.body.appendChild(area);
  try {
    area.select();
    return document.execCommand("copy");
  } catch {
    return false;
  } finally {
    area.remove();
    focused?.focus();
  }
}

export async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return copyWithCommand(text);
  }
}

export async function copyLink(pageId: string, notify: (message: string) => void): Promise<void> {
  notify((await copyText(pageUrl(pageId))) ? "Link copied" : "Could not copy the link");
}
