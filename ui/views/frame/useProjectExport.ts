// "Export as Markdown…" of a project's menu: into a folder the user picks,
// with a toast saying where the files went or why they did not.
import { useCallback } from "react";
import { exportMarkdownToFolder, folderExportSummary } from "../../app/markdownFolder";
import { useTodoActions } from "../../app/todoHooks";
import { failureMessage } from "../../core/failure";
import { hostInvoker } from "../../core/hostInvoker";
import type { State } from "../../domain/entities";
import { loadPageMarkdown } from "../pages/loadPageMarkdown";

export function useProjectExport(): (state: State, projectId: string) => Promise<void> {
  const { notify } = useTodoActions();
  return useCallback(
    async (state, projectId) => {
      try {
        const written = await exportMarkdownToFolder(
          hostInvoker,
          state,
          projectId,
          loadPageMarkdown,
        );
        if (written) notify(folderExportSummary(written));
      } catch (error) {
        // The host fails with plain strings.
        notify(failureMessage(error, String(error)));
      }
    },
    [notify],
  );
}
