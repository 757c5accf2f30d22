// Markdown export from the interface: the user picks a folder in the desktop's
// dialog, and the host writes each file below it by its relative name, never
// anywhere else.
import type { HostInvoker } from "../core/hostInvoker";
import type { State } from "../domain/entities";
import { markdownExport, type PageMarkdown } from "../domain/exportMarkdown";

export interface FolderExport {
  /** The chosen folder's path, for the message. */
  folder: string;
  files: number;
}

/** Null when the user cancels the dialog. */
export async function exportMarkdownToFolder(
  invoke: HostInvoker,
  state: State,
  projectId: string | null,
  pageMarkdown: () => Promise<PageMarkdown>,
): Promise<FolderExport | null> {
  const chosen = await invoke("export_folder_choose", { title: "Export as Markdown" });
  if (chosen === null) return null;
  const files = markdownExport(state, projectId, await pageMarkdown());
  for (const { path, text } of files) {
    await invoke("export_folder_write", { folder: chosen.folder, path, text });
  }
  return { folder: chosen.name, files: files.length };
}

/** ‘Wrote 3 files into /home/ada/Notes.’ */
export function folderExportSummary({ folder, files }: FolderExport): string {
  return `Wrote ${files.toLocaleString("en")} ${files === 1 ? "file" : "files"} into ${folder}.`;
}
