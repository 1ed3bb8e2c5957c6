import { LoaderCircle } from "lucide-react";

/** The submit button of a recovery step; while a request runs it reads "Please wait". */
export function RecoverySubmit({ loading, children }: { loading: boolean; children: string }) {
  return (
    <button
      type="submit"
      disabled={loading}
      className="flex w-full items-center justify-center gap-2 rounded-md bg-[hsl(var(--primary))] py-2 text-sm font-semibold text-white"
    >
      {loading ? (
        <>
          <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden /> Please wait
        </>
      ) : (
        children
      )}
    </button>
  );
}
