# Reads everything one case's run printed and wrote (the tree's side) and
# prints the name of each kind of event or output it contains, once.  The
# identity check sums these over the corpus to show what the corpus reaches.
function hit(k) { if (!(k in seen)) { seen[k] = 1; print k } }
/Terminated at position/ { hit("run terminated") }
/Anti-terminated at position/ { hit("run anti-terminated") }
/after +[0-9]+ iterations \([1-9][0-9]* overruns/ { hit("run with overruns") }
/overruns, *[1-9][0-9]* knots\)/ { hit("run with pseudoknots") }
/Pseudoknots: [1-9]/ { hit("pseudoknot steps > 0") }
/Pseudoknots: [0-9]+ \([1-9]/ { hit("pseudoknots tried > 0") }
/ at position x= *[0-9]+\(r\)/ { hit("ribosome ends at regulating codon (r)") }
/ at position x= *[0-9]+\(s\)/ { hit("ribosome ends at stop codon (s)") }
/ at position x= *[0-9]+\(x\)/ { hit("ribosome ends free (x)") }
/^Probability of termination:/ { hit("summary (-Z)") }
/^x= *[0-9]+ y= *[0-9]+ l=/ { hit("console window lines (single run)") }
/^  X    Y   L Tlst/ { hit("window digest (-O1)") }
/^HELICES/ { hit("helix list (-O2)") }
/^INVERTED INDEX/ { hit("inverted index (-OI1)") }
/^RELATIONS/ { hit("relations (-OR)") }
/^ +[0-9]+ +[0-9]+ \( *[0-9]+\) +[0-9]+:/ { hit("window helix list (-O4)") }
/^   Hypohelices:/ { hit("macrostate trace (-O8)") }
/^     [+-][0-9]\.[0-9][0-9][0-9]e[+-][0-9][0-9][0-9] / { hit("microstate trace (-O16)") }
/^[0-9][0-9][0-9][0-9][0-9]\([0-9]+\/[0-9.]+ s\)/ { hit("step trace (-O32)") }
/^[0-9][0-9][0-9][0-9][0-9]\) Polymerase shifts/ { hit("step: polymerase shift") }
/^[0-9][0-9][0-9][0-9][0-9]\) Ribosome shifts/ { hit("step: ribosome shift") }
/^[0-9][0-9][0-9][0-9][0-9]\) Polymerase disengages/ { hit("step: polymerase disengages") }
/^Ribosome overtakes polymerase/ { hit("step: ribosome overtakes polymerase") }
/Forced window change due to iteration limit/ { hit("step: forced window change") }
/Can't resolve a macro/ { hit("step: unresolvable macrostate") }
/^<html>|^<!DOCTYPE|<title>Tolvane/ { hit("HTML file") }
/^<span class=A> *[0-9]+: p=/ { hit("equilibrium listing (-J)") }
/<b>Pseudoknot<\/b>/ { hit("HTML pseudoknot mark") }
/error\(s\) in command arguments/ { hit("message: command-line errors") }
/^Cannot open/ { hit("message: cannot open a file") }
/^Too long input sequence/ { hit("message: too long sequence") }
/^Invalid nucleotide/ { hit("message: invalid nucleotide") }
/^No helices found/ { hit("message: no helices") }
/^Usage: tolvane/ { hit("help text") }
/^leader\tlength\taa\tconc\t/ { hit("sweep table") }
/^leader\taa\t/ { hit("sweep summary") }
/^leader\t.*\tstructure(\t|$)/ { hit("sweep runs table") }
/^<svg xmlns=/ { hit("sweep plot (SVG)") }
