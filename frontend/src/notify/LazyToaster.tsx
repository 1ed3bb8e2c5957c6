// The Toaster, mounted once the first toast has asked for its library.
import { lazy, Suspense, useEffect, useState } from "react";
import type { ToasterProps } from "sonner";
import { loadToasts, onToastsLoaded, toastsLoaded } from "./toast";

const Toaster = lazy(() => loadToasts().then(({ Toaster }) => ({ default: Toaster })));

export function LazyToaster(props: ToasterProps) {
  const [wanted, setWanted] = useState(toastsLoaded);
  useEffect(() => onToastsLoaded(() => setWanted(true)), []);
  if (!wanted) return null;
  return (
    <Suspense fallback={null}>
      <Toaster {...props} />
    </Suspense>
  );
}
