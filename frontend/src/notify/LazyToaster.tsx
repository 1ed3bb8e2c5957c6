// The Toaster, mounted once the first toast has asked for its library; the
// toasts' live region, from the start.
import { lazy, Suspense, useEffect, useState } from "react";
import type { ToasterProps } from "sonner";
import { loadToasts, onToastsLoaded, toastsLoaded } from "./toast";
import { ToastAnnouncer } from "./ToastAnnouncer";

const Toaster = lazy(() => loadToasts().then(({ Toaster }) => ({ default: Toaster })));

// The announcer reads each toast out; the library's own region, live too, would read it a second time.
const quiet = (region: HTMLElement | null) => region?.setAttribute("aria-live", "off");

export function LazyToaster(props: ToasterProps) {
  const [wanted, setWanted] = useState(toastsLoaded);
  useEffect(() => onToastsLoaded(() => setWanted(true)), []);
  return (
    <>
      <ToastAnnouncer />
      {wanted && (
        <Suspense fallback={null}>
          <Toaster ref={quiet} {...props} />
        </Suspense>
      )}
    </>
  );
}
