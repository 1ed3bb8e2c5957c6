// Whether the program's store has room. While it is full the program keeps
// what it tracks in memory; the page shows its message on every screen until
// the program reports a write that succeeded, and says it once on the desktop
// when the store fills. A page loaded while the store is full asks.
import { useEffect, useEffectEvent, useState } from "react";
import { z } from "../zod";
import { checked, errorText, invokeChecked, listenWhileMounted } from "../bridge/bridge";
import { sendNotification } from "../notify/notifications";
import { useLatestRequest } from "../ui/useLatestRequest";

const storageStatusSchema = z.object({ full: z.boolean(), message: z.nullable(z.string()) });
type StorageStatus = z.infer<typeof storageStatusSchema>;

/** The program's storage-full message while its store has no room, else null. */
export function useStorageFullMessage(): string | null {
  const [message, setMessage] = useState<string | null>(null);
  const requests = useLatestRequest();
  const apply = useEffectEvent((status: StorageStatus | null | undefined, heard: boolean) => {
    if (!status) return;
    const text = status.full ? (status.message ?? "Storage full") : null;
    if (heard && text !== null && message === null) sendNotification("⚠️ Storage full", text);
    setMessage(text);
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
  return message;
}
