// Whether the program's store can keep what it tracks. While it is full the
// program keeps what it tracks in memory; the page shows its message on every
// screen until the program reports a write that succeeded, and says it once on
// the desktop when the store fills. A store the program could not open keeps
// nothing for the whole run: its message shows from the start, sign-in screen
// included. A page loaded meanwhile asks.
import { useEffect, useEffectEvent, useState } from "react";
import { z } from "../zod";
import { checked, errorText, invokeChecked, listenWhileMounted } from "../bridge/bridge";
import { sendNotification } from "../notify/notifications";
import { useLatestRequest } from "../ui/useLatestRequest";

const storageStatusSchema = z.object({ full: z.boolean(), message: z.nullable(z.string()) });
type StorageStatus = z.infer<typeof storageStatusSchema>;

/** What the program says of its store while it cannot keep what is tracked. */
export interface StorageNotice {
  /** The store has no room (rather than could not be opened). */
  full: boolean;
  message: string;
}

/** The program's message while its store cannot keep what is tracked, else null. */
export function useStorageNotice(): StorageNotice | null {
  const [notice, setNotice] = useState<StorageNotice | null>(null);
  const requests = useLatestRequest();
  const apply = useEffectEvent((status: StorageStatus | null | undefined, heard: boolean) => {
    if (!status) return;
    const message = status.message ?? (status.full ? "Storage full" : null);
    const next = message === null ? null : { full: status.full, message };
    if (heard && next?.full && !notice?.full) sendNotification("⚠️ Storage full", next.message);
    setNotice(next);
  });
  useEffect(() => {
    // News heard before the reply is newer than the reply.
    const isLatest = requests.begin();
    const off = listenWhileMounted("storage-status", (event) => {
      requests.cancel();
      apply(checked("payload of storage-status", storageStatusSchema, event.payload), true);
    });
    invokeChecked("get_storage_status", storageStatusSchema).then(
      (status) => isLatest() && apply(status, false),
      (error) => console.warn("⚠️ Storage status not read:", errorText(error)),
    );
    return () => {
      requests.cancel();
      off();
    };
  }, [requests]);
  return notice;
}
